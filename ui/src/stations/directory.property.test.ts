import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { almostList, anyValue, oddValue, parsed } from '../state/arbitraries.test-support';
import { readCatalogue } from './catalogueStore';
import { countEnabled, directoryItems, DirectoryError, mergeDirectory, syncDue } from './directory';
import { almostDirectoryItem, entryProblems, validEntry } from './entries.test-support';
import type { RadioEntry } from './types';

/** A catalogue as loading leaves it, ids unique (as the UI makes them). */
const catalogue = fc.uniqueArray(validEntry, { selector: (e) => e.id, maxLength: 15 }).map((list) => readCatalogue(parsed(list), []));
const answerItems = almostList(almostDirectoryItem, 30).map(parsed) as fc.Arbitrary<unknown[]>;

describe('merging a directory answer into the catalogue', () => {
  it('builds entries of the full shape, no more than the enabled items, all from the directory first', () => {
    fc.assert(
      fc.property(catalogue, answerItems, (current, items) => {
        const merged = mergeDirectory(current, items);
        for (const e of merged) expect(entryProblems(e)).toEqual([]);
        const built = merged.filter((e) => !current.includes(e));
        expect(built.length).toBeLessThanOrEqual(countEnabled(items));
        expect(built.every((e) => e.source === 'site')).toBe(true);
        expect(merged.slice(0, built.length)).toEqual(built);
        expect(new Set(merged.map((e) => e.id)).size).toBe(merged.length);
      }),
      { numRuns: 300 },
    );
  });

  it("never loses the user's own stations: each stays as it was, or a directory station with its id inherits its favourite and notes", () => {
    fc.assert(
      fc.property(catalogue, answerItems, (current, items) => {
        const merged = mergeDirectory(current, items);
        const kept = merged.filter((e) => current.includes(e));
        const builtIds = new Set(merged.filter((e) => !current.includes(e)).map((e) => e.id));
        expect(kept.filter((e) => builtIds.has(e.id))).toEqual([]);
        const locals = current.filter((e) => e.source === 'local');
        expect(kept).toEqual(locals.filter((e) => kept.includes(e))); // previous order
        for (const local of locals) {
          if (kept.includes(local)) continue;
          const heirs = merged.filter((e) => e.id === local.id);
          expect(heirs.length).toBeGreaterThan(0);
          for (const h of heirs) expect([h.source, h.favorite, h.notes]).toEqual(['site', local.favorite, local.notes]);
        }
      }),
      { numRuns: 300 },
    );
  });

  it('a second sync with the same answer changes nothing', () => {
    fc.assert(
      fc.property(catalogue, answerItems, (current, items) => {
        const once = mergeDirectory(current, items);
        expect(mergeDirectory(once, items)).toEqual(once);
      }),
      { numRuns: 300 },
    );
  });

  it('a directory that lists nothing keeps exactly the local stations', () => {
    fc.assert(
      fc.property(catalogue, (current) => {
        expect(mergeDirectory(current, [])).toEqual(current.filter((e: RadioEntry) => e.source === 'local'));
      }),
      { numRuns: 200 },
    );
  });
});

describe('reading a directory answer', () => {
  it('takes the items of an object whose items member is an array, and refuses anything else', () => {
    fc.assert(
      fc.property(fc.oneof(oddValue.map(parsed), anyValue, answerItems.map((items) => ({ items, total: items.length }))), (body) => {
        const ok = typeof body === 'object' && body !== null && !Array.isArray(body) && Array.isArray((body as { items?: unknown }).items);
        if (ok) expect(directoryItems(body)).toBe((body as { items: unknown[] }).items);
        else expect(() => directoryItems(body)).toThrow(DirectoryError);
      }),
      { numRuns: 300 },
    );
  });
});

describe('whether the automatic sync is due', () => {
  const NOW = 1_700_000_000_000;
  it('is due for any stored text that is not a time within the last 24 hours', () => {
    fc.assert(
      fc.property(
        fc.oneof(
          fc.string(),
          fc.integer({ min: NOW - 2 * 86_400_000, max: NOW + 3_600_000 }).map(String),
          fc.constantFrom('1e999', 'NaN', '-5', ' ', `${NOW}.5`, `0x${NOW.toString(16)}`),
        ),
        (stored) => {
          const last = Number(stored.trim() === '' ? 0 : stored);
          const recent = Number.isFinite(last) && last > 0 && last <= NOW && NOW - last < 86_400_000;
          expect(syncDue(stored, NOW)).toBe(!recent);
        },
      ),
      { numRuns: 300 },
    );
  });
});
