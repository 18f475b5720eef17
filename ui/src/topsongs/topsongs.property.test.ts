import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { almostList, almostRecord, anyValue, oddValue, parsed, prototypeKeyed, shortText } from '../state/arbitraries.test-support';
import type { CoverTable, StoredRanking } from './types';
import { rankingIsStale } from './ranking';
import { asHeldRanking, coverCheckOf, dueItems, movementView, rankMovement, songKey } from './songs';
import type { TopSongItem } from './types';

const NOW = Date.UTC(2025, 4, 10, 12);

const ITEM_FIELDS = {
  rank: fc.integer({ min: 1, max: 50 }),
  artist: fc.oneof(shortText, fc.constantFrom('João', 'constructor', '__proto__')),
  title: fc.oneof(shortText, fc.constantFrom('Canção', 'toString', '')),
  plays: fc.nat(),
  previousRank: fc.option(fc.integer({ min: 1, max: 50 })),
};
const item: fc.Arbitrary<TopSongItem> = fc.record(ITEM_FIELDS);

/** A stored cover table: checks of the right shape and wrong ones, under the songs' keys and others. */
const coverTable = (items: TopSongItem[]) =>
  fc
    .tuple(
      fc.array(fc.tuple(fc.oneof(fc.constantFrom(...items.map(songKey), 'x|y'), shortText), almostRecord({ filePath: fc.option(shortText), checkedAt: fc.integer({ min: NOW - 400 * 86_400_000, max: NOW }) }))),
      fc.option(prototypeKeyed),
    )
    .map(([entries, extra]) => parsed({ ...(extra as object | null), ...Object.fromEntries(entries) }));

describe('the held ranking', () => {
  it('drops a song whose rank is not a finite number and forgets a previous rank that is not', () => {
    const held = asHeldRanking(JSON.parse('{"items":[{"rank":1e999},{"rank":2,"previousRank":1e999},{"rank":3,"previousRank":"1"}],"fetchedAt":-1e999}'));
    expect(held?.items.map((i) => [i.rank, i.previousRank])).toEqual([
      [2, null],
      [3, null],
    ]);
    expect(held?.fetchedAt).toBe(0);
  });

  it('shows a movement and an age for every song of any stored ranking', () => {
    fc.assert(
      fc.property(fc.oneof(oddValue.map(parsed), anyValue, almostList(almostRecord(ITEM_FIELDS)).map((items) => parsed({ items, fetchedAt: NOW }))), (stored) => {
        const held = asHeldRanking(stored);
        expect(typeof rankingIsStale(stored as StoredRanking | null, NOW)).toBe('boolean');
        for (const i of held?.items ?? []) {
          const m = rankMovement(i);
          expect(m === null || Number.isFinite(m)).toBe(true);
          expect(movementView(m).text).not.toMatch(/NaN|Infinity/);
        }
      }),
      { numRuns: 500 },
    );
  });
});

describe('cover checks read from any stored table', () => {
  it('are well-formed or absent; a song is due unless its own key holds a recent check', () => {
    fc.assert(
      fc.property(
        fc.array(item, { minLength: 1, maxLength: 8 }).chain((items) => fc.tuple(fc.constant(items), coverTable(items))),
        ([items, table]) => {
          const due = dueItems(items, table as CoverTable, NOW);
          expect(due.every((i) => items.includes(i))).toBe(true);
          for (const i of items) {
            const check = coverCheckOf(table as CoverTable, i);
            if (check === null) {
              expect(due).toContain(i);
              continue;
            }
            expect(check.filePath === null || typeof check.filePath === 'string').toBe(true);
            expect(Number.isFinite(check.checkedAt)).toBe(true);
            expect(Object.prototype.hasOwnProperty.call(table, songKey(i))).toBe(true);
            if (check.checkedAt === NOW) expect(due).not.toContain(i);
          }
        },
      ),
      { numRuns: 500 },
    );
  });
});
