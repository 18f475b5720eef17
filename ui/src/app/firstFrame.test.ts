import { describe, expect, it } from 'vitest';
import { builtinStations } from '../stations/builtin';
import { KEYS } from '../state/storage';
import { effectiveAppearance, parseTheme } from '../theme/theme';
import { firstFrameHtml, themeScript } from './firstFrame';
import { VIEWS } from './registry';

describe('the first frame drawn at build time', () => {
  const html = firstFrameHtml();

  it('holds the sidebar with every view, the header, the grid placeholders and the player bar', () => {
    for (const view of VIEWS) expect(html).toContain(`<span class="nav-label">${view.label}</span>`);
    expect(html).toContain('<h1>Rádios ao vivo</h1>');
    expect(html.match(/<ul aria-hidden="true" class="station-placeholders">(<li><\/li>)+<\/ul>/)).not.toBeNull();
    expect(html).toContain('<footer class="player-bar"></footer>');
  });

  it('shows no station and no count, since nothing is read yet', () => {
    expect(html).not.toContain('data-station-id');
    for (const station of builtinStations('')) expect(html).not.toContain(`>${station.name}<`);
    expect(html).toContain('<span class="station-count"></span>');
  });
});

/** Runs the head script against a document root, stored theme text, system preference and address. */
function runHead(stored: string | null, systemDark: boolean, where: { label?: string; search?: string } = {}) {
  const attributes: Record<string, string> = {};
  const globals = {
    document: { documentElement: { setAttribute: (k: string, v: string) => (attributes[k] = v) } },
    localStorage: { getItem: (k: string) => (k === KEYS.theme ? stored : null) },
    matchMedia: (q: string) => ({ matches: systemDark && q.includes('dark') }),
    window: { __ONDALUME__: where.label ? { label: where.label } : undefined },
    location: { search: where.search ?? '' },
  };
  // the script is evaluated as the page would run it, with these stand-ins as its globals
  // eslint-disable-next-line @typescript-eslint/no-implied-eval
  const run = new Function(...Object.keys(globals), themeScript()) as (...args: unknown[]) => void;
  run(...Object.values(globals));
  return attributes;
}

describe('the head script that applies the stored theme before the first paint', () => {
  it.each([
    [null, false],
    [null, true],
    ['{"appearance":"dark","colorTheme":"solar"}', false],
    ['{"appearance":"light","colorTheme":"studio"}', true],
    ['{"appearance":"auto","colorTheme":"tuning"}', true],
    ['{"appearance":"sepia","colorTheme":"neon"}', true],
    ['{"broken', false],
    ['"texto"', true],
    ['null', false],
  ])('agrees with the theme module for %s (system dark: %s)', (stored, systemDark) => {
    const theme = parseTheme(stored);
    expect(runHead(stored, systemDark)).toEqual({
      'data-appearance': effectiveAppearance(theme, systemDark),
      'data-palette': theme.colorTheme,
    });
  });

  it.each([
    [{ label: 'mini' }, 'mini'],
    [{ search: '?mini=1' }, 'mini'],
    [{ label: 'main', search: '?mini=1' }, undefined],
    [{ search: '?mini=10' }, undefined],
    [{}, undefined],
  ])('marks the mini window (%o)', (where, marked) => {
    expect(runHead(null, false, where)['data-window']).toBe(marked);
  });
});
