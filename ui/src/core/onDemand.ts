import type { ComponentType } from 'preact';
import { lazy } from 'preact/compat';

/**
 * A component whose module loads the first time it is drawn, so the start evaluates only what
 * the first screen shows. It must be drawn inside a `Suspense` boundary.
 */
export function onDemand<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  return lazy(() => load().then((component) => ({ default: component })));
}
