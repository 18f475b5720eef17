import { describe, expect, it } from 'vitest';
import { builtinStations } from '../stations/builtin';
import { KEYS } from '../state/storage';
import { effectiveAppearance, parseTheme } from '../theme/theme';
import { firstFrameHtml, headScript } from './firstFrame';
import { VIEWS } from './registry';

describe('the first frame drawn at build time', () => {
  const html = firstFrameHtml();

  it('holds the sidebar with every view, the header, the grid placeholders and the player bar', () => {
    for (const view of VIEWS) expect(html).toContain(`<span class="nav-label">${view.label}</span>`);
    expect(html).toContain('<h1>Rádios ao vivo</h1>');
    expect(html.match(/<ul aria-hidden="true" class="station-placeholders">(<li><\/li>)+<\/ul>/)).not.toBeNull();
    expect(html).toContain('<footer class="player-bar"></footer>');
  });

  it('gives every icon its size as style, so WebKit counts the frame as content', () => {
    const icons = html.match(/<svg [^>]*>/g) ?? [];
    expect(icons.length).toBeGreaterThan(0);
    for (const icon of icons) {
      const [, width, height] = /width="(\d+)" height="(\d+)"/.exec(icon) ?? [];
      expect(icon).toContain(`style="width:${width}px;height:${height}px"`);
    }
  });

  it('shows no station and no count, since nothing is read yet', () => {
    expect(html).not.toContain('data-station-id');
    for (const station of builtinStations('')) expect(html).not.toContain(`>${station.name}<`);
    expect(html).toContain('<span class="station-count"></span>');
  });
});

/** Runs the head script against a document root, stored theme text, system preference and address. */
function runHead(
  stored: string | null,
  systemDark: boolean,
  where: { label?: string; search?: string } = {},
  bundle: string | null = null,
) {
  const attributes: Record<string, string> = {};
  const added: Record<string, string>[] = [];
  const onLoad: (() => void)[] = [];
  const frames: (() => void)[] = [];
  const timers: (() => void)[] = [];
  const globals = {
    document: {
      documentElement: { setAttribute: (k: string, v: string) => (attributes[k] = v) },
      currentScript: { getAttribute: (k: string) => (k === 'data-app' ? bundle : null) },
      createElement: (tag: string) => ({ tag }),
      head: { appendChild: (element: Record<string, string>) => added.push(element) },
    },
    localStorage: { getItem: (k: string) => (k === KEYS.theme ? stored : null) },
    matchMedia: (q: string) => ({ matches: systemDark && q.includes('dark') }),
    window: {
      __ONDALUME__: where.label ? { label: where.label } : undefined,
      addEventListener: (event: string, listener: () => void) => event === 'load' && onLoad.push(listener),
    },
    location: { search: where.search ?? '' },
    requestAnimationFrame: (callback: () => void) => frames.push(callback),
    setTimeout: (callback: () => void) => timers.push(callback),
  };
  // the script is evaluated as the page would run it, with these stand-ins as its globals
  // eslint-disable-next-line @typescript-eslint/no-implied-eval
  const run = new Function(...Object.keys(globals), headScript()) as (...args: unknown[]) => void;
  run(...Object.values(globals));
  return {
    attributes,
    added,
    timers,
    load: () => onLoad.forEach((listener) => listener()),
    frame: () => frames.splice(0).forEach((callback) => callback()),
  };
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
    expect(runHead(stored, systemDark).attributes).toEqual({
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
    expect(runHead(null, false, where).attributes['data-window']).toBe(marked);
  });
});

describe('the head script that starts the bundle', () => {
  const bundle = { tag: 'script', type: 'module', src: './assets/ondalume-1a2b.js' };

  it('runs the bundle once, after the second frame that follows the load, and adds nothing before it', () => {
    const head = runHead(null, false, {}, './assets/ondalume-1a2b.js');
    expect(head.added).toEqual([]);
    head.load();
    head.frame();
    expect(head.timers).toHaveLength(1); // the fallback timer alone
    head.frame();
    expect(head.added).toEqual([]);
    head.timers.pop()?.(); // the task queued from the second animation frame
    expect(head.added).toEqual([bundle]);
    head.timers.forEach((timer) => timer()); // the fallback timer finds it started
    expect(head.added).toEqual([bundle]);
  });

  it('runs the bundle by its timer in a hidden page, which gets no animation frame', () => {
    const head = runHead(null, false, {}, './assets/ondalume-1a2b.js');
    head.load();
    head.timers.forEach((timer) => timer());
    head.frame();
    head.timers.forEach((timer) => timer());
    expect(head.added).toEqual([bundle]);
  });

  it('starts nothing when its tag names no bundle', () => {
    const head = runHead(null, false);
    head.load();
    expect(head.added).toEqual([]);
  });
});
