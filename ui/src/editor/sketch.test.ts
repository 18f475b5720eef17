import { describe, expect, it } from 'vitest';
import { sketchPeaks, type ReadRange } from './sketch';
// silence, a loud second and one 30 times quieter (see frame_levels.test.ts)
import levels from './fixtures/levels-3s-192k.mp3?inline';

const copy = Uint8Array.from(atob(levels.slice(levels.indexOf(',') + 1)), (c) => c.charCodeAt(0));
// two minutes: forty times the three seconds, each with its tags
const file = new Uint8Array(Array.from({ length: 40 }, () => [...copy]).flat());

/** Reads ranges of `bytes` as a server with byte ranges would, noting where each began. */
function ranges(bytes: Uint8Array, asked: number[] = []): ReadRange {
  return async (from, to) => {
    asked.push(from);
    return from < bytes.length ? bytes.slice(from, to) : null;
  };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

describe('the sketch of a recording', () => {
  it('draws the loud, quiet and silent parts where they are, and about the right length', async () => {
    const asked: number[] = [];
    // places that fall at every phase of the three seconds
    const points = 197;
    const sketch = (await sketchPeaks(file.length, ranges(file, asked), points))!;
    expect(sketch.duration).toBeGreaterThan(40 * 3 * 0.98);
    expect(sketch.duration).toBeLessThan(40 * 3 * 1.03);
    const places = asked.filter((from) => from > 0).sort((a, b) => a - b);
    expect(places).toHaveLength(points);
    // which second of its three each place lies in, away from the edges (a place reads a third
    // of a second)
    const bySecond: number[][] = [[], [], []];
    places.forEach((from, i) => {
      const second = ((from % copy.length) / copy.length) * 3;
      if (second % 1 > 0.1 && second % 1 < 0.55) bySecond[Math.floor(second)].push(sketch.data[2 * i]);
    });
    bySecond.forEach((levels) => expect(levels.length).toBeGreaterThan(5));
    const [silent, loud, quiet] = bySecond.map(median);
    expect(silent).toBe(0);
    expect(loud).toBeGreaterThan(0.5);
    expect(loud / quiet).toBeGreaterThan(10);
  });

  it.each<[string, number, ReadRange]>([
    ['the server sends no ranges', file.length, async () => null],
    ['the file is short enough to arrive whole at once', copy.length, ranges(copy)],
    ['the bytes hold no MP3 frames', file.length, ranges(new TextEncoder().encode('<html>not a recording</html>'.repeat(60_000)))],
    ['a place cannot be read', file.length, ranges(file.subarray(0, file.length / 2))],
  ])('is left out when %s', async (_, size, read) => {
    expect(await sketchPeaks(size, read)).toBeNull();
  });
});
