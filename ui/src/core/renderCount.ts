// How often named components rendered: the catalogue benchmark reads it to show that the
// one-second clock leaves the station grid alone. Only the benchmark's build of the UI counts
// (`vite build --mode bench`): callers guard each call with that mode, which the build turns
// into a constant, so elsewhere the calls and this module are dropped from the bundle.

export function countRender(name: string): void {
  const w = window as unknown as { __ondalumeRenders?: Record<string, number> };
  const counts = (w.__ondalumeRenders ??= {});
  counts[name] = (counts[name] ?? 0) + 1;
}
