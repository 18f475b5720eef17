import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { readDialBand, readDialLocation, writeDialBand, writeDialLocation } from '../roziva/storage';
import { isEligibleStationId, loadStatistics, MAX_COUNT, MAX_DAYS, MAX_STATIONS_PER_DAY, type StatisticsDay } from '../statistics/statistics';
import { loadTheme, PALETTES } from '../theme/theme';
import { asHeldRanking } from '../topsongs/songs';
import { almost, almostList, almostRecord, finiteNumber, oddValue, shortText, storedText } from './arbitraries.test-support';
import { normalizeSettings } from './settings';
import { KEYS, MemoryStore, readStoredJson, writeJson, writeText, type TextStore } from './storage';

// Every key with a loader of its own: whatever text storage holds, the loader gives a value of
// the right shape, and what the UI writes back from it loads as the same value.

const finite = (v: unknown) => typeof v === 'number' && Number.isFinite(v);
const isText = (v: unknown) => typeof v === 'string';

const counters = almostRecord({
  selected: fc.nat(12_000),
  confirmedListening: fc.nat(12_000),
  failures: almostRecord({ network: fc.nat(9), format: fc.nat(9), decoder: fc.nat(9), other: fc.nat(9) }),
});
const statisticsDay = almostRecord({
  date: fc.oneof(
    fc.date({ noInvalidDate: true, min: new Date(2024, 0, 1), max: new Date(2024, 1, 20) }).map((d) => d.toISOString().slice(0, 10)),
    fc.constantFrom('2024-1-05', '2024-01-05T00:00', ''),
  ),
  stations: fc.dictionary(fc.oneof(fc.constantFrom('sds-rs', 'constructor', 'toString', '__proto__', '-x', 'rádio'), shortText), counters, { maxKeys: 8 }),
});
const songItem = almostRecord({ rank: fc.integer({ min: 1, max: 100 }), artist: shortText, title: shortText, plays: fc.nat(), previousRank: fc.option(fc.integer({ min: 1, max: 100 })) });

function statisticsProblems(days: StatisticsDay[]): string[] {
  const p: string[] = [];
  if (days.length > MAX_DAYS) p.push('too many days');
  days.forEach((d, i) => {
    if (!/^\d{4}-\d{2}-\d{2}$/.test(d.date)) p.push(`bad date ${d.date}`);
    if (i > 0 && days[i - 1].date > d.date) p.push('dates out of order');
    const ids = Object.keys(d.stations);
    if (ids.length < 1 || ids.length > MAX_STATIONS_PER_DAY) p.push(`${ids.length} stations`);
    for (const id of ids) {
      if (!isEligibleStationId(id)) p.push(`ineligible id ${id}`);
      const c = d.stations[id];
      for (const n of [c.selected, c.confirmedListening, c.failures.network, c.failures.format, c.failures.decoder, c.failures.other])
        if (!Number.isInteger(n) || n < 0 || n > MAX_COUNT) p.push(`counter ${n}`);
    }
  });
  return p;
}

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
