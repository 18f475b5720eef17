import { describe, expect, it } from 'vitest';
import { isStalled, observeListing, startGrowth } from './growth';

const path = '/rec/Nova FM - 2026-01-06 22-00.mp3';
const entry = (size: number, p = path) => ({ name: 'x.mp3', path: p, size, modifiedAt: '06/01/2026 22:00' });

describe('growth of the file being recorded', () => {
  it('stays healthy while each poll sees the file grow', () => {
    let g = startGrowth(0);
    for (let t = 10_000; t <= 120_000; t += 10_000) {
      g = observeListing(g, [entry(t * 24)], path, t);
      expect(isStalled(g, t)).toBe(false);
    }
    expect(g.size).toBe(120_000 * 24);
  });

  it('warns 30 s after the size last changed, and recovers when it grows again', () => {
    let g = startGrowth(0);
    g = observeListing(g, [entry(1000)], path, 10_000);
    g = observeListing(g, [entry(1000)], path, 20_000);
    g = observeListing(g, [entry(1000)], path, 30_000);
    expect(isStalled(g, 39_999)).toBe(false);
    expect(isStalled(g, 40_000)).toBe(true);
    g = observeListing(g, [entry(2000)], path, 50_000);
    expect(isStalled(g, 50_000)).toBe(false);
  });

  it('warns when the file never appears or stays empty', () => {
    let g = startGrowth(5_000);
    g = observeListing(g, [entry(99, '/rec/other.mp3')], path, 15_000);
    g = observeListing(g, [entry(0)], path, 25_000);
    expect(g.size).toBe(0);
    expect(isStalled(g, 34_999)).toBe(false);
    expect(isStalled(g, 35_000)).toBe(true);
  });
});
