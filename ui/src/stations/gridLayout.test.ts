import { describe, expect, it } from 'vitest';
import { gridKeyTarget, recycledKeys } from './gridLayout';

// 7 cards in 2 columns:  0 1 / 2 3 / 4 5 / 6
describe('gridKeyTarget', () => {
  it.each([
    ['ArrowRight', 3, 4],
    ['ArrowLeft', 4, 3],
    ['ArrowDown', 1, 3],
    ['ArrowUp', 3, 1],
    ['ArrowRight at the end stays', 6, 6],
    ['ArrowLeft at the start stays', 0, 0],
    // below 5 there is no card: the row below the last is not a place to go
    ['ArrowDown with no card below stays', 5, 5],
    ['ArrowUp on the first row stays', 1, 1],
    ['PageDown goes two rows, stopping at the end', 3, 6],
    ['PageUp goes two rows, stopping at the start', 2, 0],
    ['Home', 5, 0],
    ['End', 1, 6],
  ])('%s', (label, from, to) => {
    expect(gridKeyTarget(label.split(' ')[0], from, 7, 2, 2)).toBe(to);
  });

  it('leaves other keys and an empty grid alone', () => {
    expect(gridKeyTarget('Enter', 2, 7, 2, 2)).toBeNull();
    expect(gridKeyTarget('ArrowDown', 0, 0, 2, 2)).toBeNull();
  });
});

describe('recycledKeys', () => {
  const keys = (previous: [string, number][], identities: string[]) => [...recycledKeys(new Map(previous), identities)];

  it.each([
    ['the same cards keep their keys', [['a', 0], ['b', 1]], ['a', 'b'], [['a', 0], ['b', 1]]],
    ['a scroll: the cards staying keep theirs, the new ones take the keys left', [['a', 0], ['b', 1], ['c', 2], ['d', 3]], ['c', 'd', 'e', 'f'], [['c', 2], ['d', 3], ['e', 0], ['f', 1]]],
    ['a search showing other stations reuses every key', [['a', 0], ['b', 1]], ['x', 'y'], [['x', 0], ['y', 1]]],
    ['more cards than before get keys not in use', [['a', 0], ['b', 5]], ['b', 'x', 'y', 'z'], [['b', 5], ['x', 0], ['y', 6], ['z', 7]]],
    ['the first render', [], ['a', 'b'], [['a', 0], ['b', 1]]],
  ] as [string, [string, number][], string[], [string, number][]][])('%s', (_label, previous, identities, expected) => {
    expect(keys(previous, identities)).toEqual(expected);
  });
});
