import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { TextSet } from './textSet';

describe('TextSet', () => {
  it('answers as a Set does, for texts that collide in their ends and in any order', () => {
    const texts = fc.array(fc.oneof(fc.string({ minLength: 1, maxLength: 6 }), fc.integer({ min: 0, max: 40 }).map((n) => `rb-0000-${n}`)), { maxLength: 120 });
    fc.assert(
      fc.property(texts, fc.array(fc.string({ minLength: 1, maxLength: 6 }), { maxLength: 20 }), (added, probes) => {
        const ours = new TextSet(added.length);
        const theirs = new Set<string>();
        for (const t of added) {
          expect(ours.add(t)).toBe(!theirs.has(t));
          theirs.add(t);
        }
        for (const t of [...added, ...probes]) expect(ours.has(t)).toBe(theirs.has(t));
      }),
      { numRuns: 300 },
    );
  });

  it('refuses more texts than it was made for, and never holds the empty text', () => {
    const set = new TextSet(2);
    expect([set.add('a'), set.add('b'), set.add('a')]).toEqual([true, true, false]);
    expect(() => set.add('c')).toThrow(RangeError);
    expect(set.has('')).toBe(false);
  });
});
