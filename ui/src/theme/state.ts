import { signal } from '@preact/signals';
import type { StateInputs } from '../core/context';
import { loadTheme } from './theme';

/** The theme as stored; the settings view changes it and every window follows. */
export function themeState({ store }: StateInputs) {
  return { theme: signal(loadTheme(store)) };
}

type ThemeState = ReturnType<typeof themeState>;
declare module '../core/context' {
  interface AppState extends ThemeState {}
}
