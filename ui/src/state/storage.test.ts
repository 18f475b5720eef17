import { describe, expect, it } from 'vitest';
import { MemoryStore, readStoredJson } from './storage';

describe('readStoredJson', () => {
  const fallback = { fallback: true };
  it.each([
    ['nothing stored', undefined, fallback],
    ['an empty text', '', fallback],
    ['damaged JSON', '{"a":', fallback],
    ['text that is not JSON', 'sds-rs', fallback],
    ['an empty array (kept as it stands)', '[]', []],
    ['a value of another shape (not checked)', '42', 42],
    ['JSON null', 'null', null],
    ['an object', '{"a":1}', { a: 1 }],
  ])('with %s', (_label, stored, expected) => {
    const store = new MemoryStore();
    if (stored !== undefined) store.setItem('k', stored);
    expect(readStoredJson('k', fallback, store)).toEqual(expected);
  });

  it('survives a storage that throws on read', () => {
    const store = new MemoryStore();
    store.getItem = () => {
      throw new Error('denied');
    };
    expect(readStoredJson('k', 'x', store)).toBe('x');
  });
});
