import { describe, expect, it } from 'vitest';
import { createAppState } from './appState';
import { startPersistence } from './persistence';
import { markWrittenElsewhere } from '../stations/catalogueStore';
import type { CatalogueStorage } from '../state/catalogueStorage';
import { MemoryStore } from '../state/storage';

/** A catalogue storage that tells what it was asked to store, with or without favourites kept apart. */
function recordingStorage(keepsFavorites: boolean) {
  const calls: string[] = [];
  const storage: CatalogueStorage = {
    text: JSON.stringify([
      { id: 'a', name: 'A', streamUrl: 'http://a', favorite: true },
      { id: 'b', name: 'B', streamUrl: 'http://b' },
    ]),
    favorites: null,
    write: (text) => calls.push(`whole ${(JSON.parse(text) as unknown[]).length}`),
    saved: () => Promise.resolve(true),
    writeFavorites: keepsFavorites ? (ids) => calls.push(`favorites ${ids.join(',')}`) : undefined,
  };
  const s = createAppState(new MemoryStore(), 0, '', storage);
  const stop = startPersistence(s, undefined);
  const toggle = (id: string) => (s.catalogue.value = s.catalogue.value.map((e) => (e.id === id ? { ...e, favorite: !e.favorite } : e)));
  return { s, calls, stop, toggle };
}

describe('storing the catalogue', () => {
  it('stores a favourite marked or unmarked as the favourite ids alone, any other change whole', () => {
    const { s, calls, stop, toggle } = recordingStorage(true);
    toggle('b');
    toggle('a');
    s.catalogue.value = [...s.catalogue.value, { ...s.catalogue.value[0], id: 'c' }];
    toggle('c');
    stop();
    expect(calls).toEqual(['whole 2', 'favorites a,b', 'favorites b', 'whole 3', 'favorites b,c']);
  });

  it('stores whole where favourites have no place of their own, and leaves alone what a worker stored', () => {
    const { s, calls, stop, toggle } = recordingStorage(false);
    toggle('a');
    const synced = [{ ...s.catalogue.value[1] }];
    markWrittenElsewhere(synced);
    s.catalogue.value = synced;
    toggle('b');
    stop();
    expect(calls).toEqual(['whole 2', 'whole 2', 'whole 1']);
  });
});
