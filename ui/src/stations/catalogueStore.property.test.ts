import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { bandOf } from '../roziva/bands';
import { isNewStation } from './directory';
import { almostEntry, entryProblems, validEntry } from './entries.test-support';
import { formatLocation } from './location';
import { filterStations, genreOptions, regionOptions, sortStations } from './search';
import type { RadioEntry } from './types';
import { almostList, anyValue, oddValue, parsed, shortText } from '../state/arbitraries.test-support';
import { currentStationOf, favoriteIds, onlyFavoritesChanged, readCatalogue } from './catalogueStore';

const BUILTIN: RadioEntry[] = [
  { id: 'sds-rs', name: 'Rádio SDS RS', city: '', state: 'RS', category: 'Regional', logo: '', streamUrl: 'https://s/sds', notes: '', favorite: true, source: 'site' },
];

const storedCatalogue = fc.oneof({ weight: 5, arbitrary: almostList(almostEntry) }, { weight: 1, arbitrary: oddValue });

describe('loading the stored catalogue', () => {
  it('gives entries of the full shape, or the built-in list for anything but an array', () => {
    fc.assert(
      fc.property(fc.oneof(storedCatalogue.map(parsed), anyValue), (stored) => {
        const loaded = readCatalogue(stored, BUILTIN);
        if (!Array.isArray(stored)) expect(loaded).toBe(BUILTIN);
        for (const e of loaded) expect(entryProblems(e)).toEqual([]);
      }),
      { numRuns: 500 },
    );
  });

  it('stores what it loaded unchanged: loading its own written text gives the same text', () => {
    fc.assert(
      fc.property(storedCatalogue.map(parsed), (stored) => {
        const written = JSON.stringify(readCatalogue(stored, BUILTIN));
        expect(JSON.stringify(readCatalogue(JSON.parse(written), BUILTIN))).toBe(written);
      }),
      { numRuns: 500 },
    );
  });

  it("keeps every well-formed entry as it was, the user's notes and favourites included", () => {
    fc.assert(
      fc.property(fc.array(validEntry, { maxLength: 20 }), (entries) => {
        const stored = parsed(entries) as RadioEntry[];
        expect(readCatalogue(stored, BUILTIN)).toEqual(stored);
      }),
      { numRuns: 300 },
    );
  });

  it('drops an entry without text id, name or stream address, and keeps the others in order', () => {
    const keep = { id: 'a', name: 'A', streamUrl: 'http://a', favorite: true, source: 'local' };
    const loaded = readCatalogue([{ id: 1, name: 'x', streamUrl: 'http://x' }, keep, { id: 'b', name: null, streamUrl: 'http://b' }, { ...keep, id: 'c' }], BUILTIN);
    expect(loaded.map((e) => [e.id, e.favorite, e.source])).toEqual([
      ['a', true, 'local'],
      ['c', true, 'local'],
    ]);
  });
});

describe('favourites stored apart from the catalogue', () => {
  const catalogue = fc.uniqueArray(validEntry, { selector: (e) => e.id, maxLength: 15 }).map((list) => readCatalogue(parsed(list), BUILTIN));

  it('the catalogue stored before, read with the favourite ids after, gives the catalogue after', () => {
    fc.assert(
      fc.property(catalogue, fc.array(fc.nat()), (before, flips) => {
        let after = before;
        for (const n of flips.slice(0, before.length)) {
          const id = before[n % before.length].id;
          after = after.map((e) => (e.id === id ? { ...e, favorite: !e.favorite } : e));
        }
        expect(onlyFavoritesChanged(before, after)).toBe(true);
        expect(readCatalogue(parsed(before), BUILTIN, favoriteIds(after))).toEqual(after);
      }),
      { numRuns: 300 },
    );
  });

  const a = readCatalogue([{ id: 'a', name: 'A', streamUrl: 'http://a', favorite: false }, { id: 'b', name: 'B', streamUrl: 'http://b', notes: 'x' }], BUILTIN);
  it.each<[string, RadioEntry[]]>([
    ['a renamed station', [{ ...a[0], name: 'A2', favorite: true }, a[1]]],
    ['notes changed beside the mark', [a[0], { ...a[1], notes: 'y', favorite: true }]],
    ['a field added', [{ ...a[0], country: 'Brasil' }, a[1]]],
    ['a station added', [...a, { ...a[0], id: 'c' }]],
    ['the order changed', [a[1], a[0]]],
  ])('anything else is a whole change: %s', (_, after) => {
    expect(onlyFavoritesChanged(a, after)).toBe(false);
  });

  it('an older catalogue without favourite ids keeps the marks its entries carry; stored ids override them', () => {
    const stored = [{ id: 'a', name: 'A', streamUrl: 'http://a', favorite: true }, { id: 'b', name: 'B', streamUrl: 'http://b' }];
    expect(readCatalogue(stored, BUILTIN).map((e) => e.favorite)).toEqual([true, false]);
    expect(readCatalogue(stored, BUILTIN, ['b', 'gone']).map((e) => e.favorite)).toEqual([false, true]);
  });
});

describe('the station list over any loaded catalogue', () => {
  const query = fc.record({
    favoritesOnly: fc.boolean(),
    search: fc.oneof(shortText, fc.constantFrom('são', 'object', 'undefined', 'null')),
    region: fc.constantFrom('', 'Sul', 'Sudeste'),
    genre: fc.constantFrom('', 'Pop', 'Rock'),
  });

  it('sorts, filters, lists options, places on the dial and shows every entry without throwing', () => {
    fc.assert(
      fc.property(storedCatalogue.map(parsed), query, fc.string({ maxLength: 10 }), (stored, q, selected) => {
        const catalogue = readCatalogue(stored, BUILTIN);
        for (const order of ['name', 'newest', 'frequency'] as const) {
          const sorted = sortStations(catalogue, order);
          expect(new Set(sorted)).toEqual(new Set(catalogue));
          const shown = filterStations(sorted, q);
          expect(shown.every((e) => sorted.includes(e))).toBe(true);
          if (q.favoritesOnly) expect(shown.every((e) => e.favorite === true)).toBe(true);
        }
        expect(regionOptions(catalogue).every((r) => typeof r === 'string' && r !== '')).toBe(true);
        expect(genreOptions(catalogue).every((g) => typeof g === 'string')).toBe(true);
        for (const e of catalogue) {
          expect(typeof formatLocation(e)).toBe('string');
          expect(typeof isNewStation(e, 1_700_000_000_000)).toBe('boolean');
          bandOf(e);
        }
        expect(currentStationOf(catalogue, selected)).toBe(catalogue.find((e) => e.id === selected) ?? catalogue[0] ?? null);
      }),
      { numRuns: 300 },
    );
  });
});
