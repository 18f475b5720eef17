import { describe, expect, it } from 'vitest';
import { formatElapsed, formatFileSize } from './format';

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
