import { describe, expect, it } from 'vitest';
import { formatElapsed, formatFileSize, formatPlaybackTime } from './format';

describe('formatElapsed', () => {
  const start = 1_700_000_000_000;
  it.each([
    ['no start time', null, start, '00:00:00'],
    ['the start itself', start, start, '00:00:00'],
    ['a clock behind the start', start, start - 5000, '00:00:00'],
    ['partial seconds cut off', start, start + 1999, '00:00:01'],
    ['12 min 5 s', start, start + 725_000, '00:12:05'],
    ['100 hours', start, start + 100 * 3600_000, '100:00:00'],
  ])('%s', (_label, startedAt, now, text) => {
    expect(formatElapsed(startedAt, now)).toBe(text);
  });
});

describe('formatPlaybackTime', () => {
  it.each([
    [Number.NaN, '00:00'],
    [Number.POSITIVE_INFINITY, '00:00'],
    [-1, '00:00'],
    [0, '00:00'],
    [59.99, '00:59'],
    [61, '01:01'],
    [3599, '59:59'],
    [3600, '1:00:00'],
    [3661, '1:01:01'],
    [36000, '10:00:00'],
  ])('%s s reads %s', (seconds, text) => {
    expect(formatPlaybackTime(seconds)).toBe(text);
  });
});

describe('formatFileSize', () => {
  it.each([
    [0, '1 KB'],
    [511, '1 KB'],
    [1536, '2 KB'],
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [1572864, '1.5 MB'],
    [86_400_000, '82.4 MB'],
  ])('%s bytes read %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});
