import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { readDialBand, readDialLocation, writeDialBand, writeDialLocation } from '../roziva/storage';
import { loadStatistics } from '../statistics/statistics';
import { statisticsDay, statisticsProblems } from '../statistics/statistics.test-support';
import { loadTheme, PALETTES } from '../theme/theme';
import { asHeldRanking } from '../topsongs/songs';
import { almost, almostList, almostRecord, finiteNumber, oddValue, shortText, storedText } from './arbitraries.test-support';
import { normalizeSettings } from './settings';
import { KEYS, MemoryStore, readStoredJson, writeJson, writeText, type TextStore } from './storage';

// Every key with a loader of its own: whatever text storage holds, the loader gives a value of
// the right shape, and what the UI writes back from it loads as the same value.

const finite = (v: unknown) => typeof v === 'number' && Number.isFinite(v);
const isText = (v: unknown) => typeof v === 'string';

const songItem = almostRecord({ rank: fc.integer({ min: 1, max: 100 }), artist: shortText, title: shortText, plays: fc.nat(), previousRank: fc.option(fc.integer({ min: 1, max: 100 })) });

interface KeyCase {
  key: string;
  /** stored values that are almost right; their text is what storage holds */
  stored: fc.Arbitrary<unknown>;
  load(store: TextStore): unknown;
  save(value: never, store: TextStore): void;
  /** what is wrong with a loaded value; empty when nothing */
  problems(value: never): string[];
}

const CASES: KeyCase[] = [
  {
    key: KEYS.settings,
    stored: almostRecord({ folder: shortText, anonymousStatisticsEnabled: fc.boolean(), analyticsNextAttemptAt: fc.constant(0) }),
    load: (store) => normalizeSettings(readStoredJson<unknown>(KEYS.settings, null, store)),
    save: (v, store) => writeJson(KEYS.settings, v, store),
    problems: (v: Record<string, unknown>) => {
      const p = Object.keys(v).join() === 'folder,anonymousStatisticsEnabled,analyticsNextAttemptAt' ? [] : ['fields'];
      if (!isText(v.folder) || typeof v.anonymousStatisticsEnabled !== 'boolean' || !finite(v.analyticsNextAttemptAt)) p.push('types');
      return p;
    },
  },
  {
    key: KEYS.theme,
    stored: almostRecord({ appearance: fc.constantFrom('auto', 'light', 'dark', 'Dark'), colorTheme: fc.constantFrom('original', 'tuning', 'studio', 'solar', 'neon') }),
    load: (store) => loadTheme(store),
    save: (v, store) => writeText(KEYS.theme, JSON.stringify(v), store),
    problems: (v: { appearance: string; colorTheme: string }) =>
      ['auto', 'light', 'dark'].includes(v.appearance) && PALETTES.some((p) => p.id === v.colorTheme) ? [] : ['theme'],
  },
  {
    key: KEYS.dialLocation,
    stored: almostRecord({ latitude: finiteNumber, longitude: finiteNumber }),
    load: (store) => readDialLocation(store),
    save: (v, store) => writeDialLocation(v, store),
    problems: (v: { latitude: unknown; longitude: unknown }) => (finite(v.latitude) && finite(v.longitude) ? [] : ['point']),
  },
  {
    key: KEYS.dialBand,
    stored: fc.constantFrom('am', 'efm', 'fm', 'FM', ' fm', 'am\n', ''), // plain text, not JSON
    load: (store) => readDialBand(store),
    save: (v, store) => writeDialBand(v, store),
    problems: (v: string) => (['am', 'efm', 'fm'].includes(v) ? [] : ['band']),
  },
  {
    key: KEYS.statistics,
    stored: almostList(statisticsDay, 20),
    load: (store) => loadStatistics(store),
    save: (v, store) => writeJson(KEYS.statistics, v, store),
    problems: statisticsProblems,
  },
  {
    key: KEYS.topSongs,
    stored: almostRecord({ label: shortText, generatedAt: shortText, totalPlays: fc.nat(), items: almostList(songItem, 12), fetchedAt: fc.nat() }),
    load: (store) => asHeldRanking(readStoredJson<unknown>(KEYS.topSongs, null, store)),
    save: (v, store) => writeJson(KEYS.topSongs, v, store),
    problems: (v: Record<string, unknown> | null) => {
      if (v === null) return [];
      const p: string[] = [];
      if (!isText(v.label) || !isText(v.generatedAt) || !finite(v.totalPlays) || !finite(v.fetchedAt)) p.push('ranking fields');
      for (const i of v.items as Record<string, unknown>[]) {
        if (!finite(i.rank) || !finite(i.plays) || !(i.previousRank === null || finite(i.previousRank))) p.push(`numbers of ${JSON.stringify(i)}`);
        if (!isText(i.artist) || !isText(i.title)) p.push('texts');
      }
      return p;
    },
  },
];

/** Text storage may hold under a key: almost-right JSON, other JSON, or not JSON at all. */
function storedTexts(c: KeyCase): fc.Arbitrary<string> {
  return fc.oneof(
    { weight: 4, arbitrary: c.stored.map((v) => (typeof v === 'string' && c.key === KEYS.dialBand ? v : storedText(v))) },
    { weight: 1, arbitrary: almost(oddValue).map(storedText) },
    { weight: 1, arbitrary: fc.oneof(fc.string(), fc.constantFrom('{"broken', 'undefined', 'NaN', '1e999')) },
  );
}

describe.each(CASES)('the loader of $key', (c) => {
  it('gives a value of the right shape for any stored text, and loads what it wrote back unchanged', () => {
    fc.assert(
      fc.property(storedTexts(c), (text) => {
        const store = new MemoryStore();
        store.setItem(c.key, text);
        const loaded = c.load(store);
        expect(c.problems(loaded as never)).toEqual([]);
        if (loaded === null) return; // nothing held: nothing is written
        c.save(loaded as never, store);
        expect(c.load(store)).toEqual(loaded);
      }),
      { numRuns: 400 },
    );
  });
});
