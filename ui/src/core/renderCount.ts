// How often named components rendered: the benchmark reads it to show that the one-second
// clock leaves the station grid alone. Counting is a property increment, cheap enough to keep.
const counts: Record<string, number> = {};

export function countRender(name: string): void {
  counts[name] = (counts[name] ?? 0) + 1;
}

if (typeof window !== 'undefined') {
  (window as unknown as { __ondalumeRenders: Record<string, number> }).__ondalumeRenders = counts;
}
