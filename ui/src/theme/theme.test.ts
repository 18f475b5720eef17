import { describe, expect, it } from 'vitest';
import { effectiveAppearance, parseTheme } from './theme';

describe('parseTheme', () => {
  it.each([
    [null, 'auto', 'original'],
    ['', 'auto', 'original'],
    ['{broken', 'auto', 'original'],
    ['"dark"', 'auto', 'original'],
    ['{"appearance":"dark","colorTheme":"solar"}', 'dark', 'solar'],
    ['{"appearance":"sepia","colorTheme":"studio"}', 'auto', 'studio'],
    ['{"appearance":"light","colorTheme":"neon"}', 'light', 'original'],
    ['{"appearance":1,"colorTheme":["tuning"]}', 'auto', 'original'],
  ])('%j gives %s / %s', (raw, appearance, colorTheme) => {
    expect(parseTheme(raw)).toEqual({ appearance, colorTheme });
  });
});

describe('effectiveAppearance', () => {
  it.each([
    ['auto', false, 'light'],
    ['auto', true, 'dark'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
  ] as const)('%s with a dark system %s is %s', (appearance, systemDark, expected) => {
    expect(effectiveAppearance({ appearance, colorTheme: 'original' }, systemDark)).toBe(expected);
  });
});
