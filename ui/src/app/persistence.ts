import { effect } from '@preact/signals';
import type { AppState } from '../core/context';
import { favoriteIds, isWrittenElsewhere, onlyFavoritesChanged } from '../stations/catalogueStore';
import type { RadioEntry } from '../stations/types';
import { KEYS, writeJson, writeText, type TextStore } from '../state/storage';

/**
 * Writes each persisted item back whole after every change. Called once right after the first
 * display: effects run at creation, so the first write happens at once and in this order
 * (catalogue, to its own storage unless a worker stores it; schedules, ranking when one is held, covers, selected id,
 * settings). A change of favourite marks alone stores the favourite ids, where the catalogue's
 * storage keeps them apart: serialising ten thousand stations for one heart took a frame.
 */
export function startPersistence(s: AppState, store: TextStore | undefined): () => void {
  let before: readonly RadioEntry[] | null = null;
  const disposers = [
    effect(() => {
      const catalogue = s.catalogue.value;
      const previous = before;
      before = catalogue;
      if (isWrittenElsewhere(catalogue)) return;
      const storage = s.catalogueStorage;
      if (storage.writeFavorites && previous !== null && onlyFavoritesChanged(previous, catalogue)) {
        storage.writeFavorites(favoriteIds(catalogue), () => JSON.stringify(catalogue));
      } else storage.write(JSON.stringify(catalogue));
    }),
    effect(() => {
      writeJson(KEYS.schedules, s.schedules.value, store);
    }),
    effect(() => {
      const r = s.ranking.value;
      if (r) writeJson(KEYS.topSongs, r, store);
    }),
    effect(() => {
      writeJson(KEYS.topSongCovers, s.covers.value, store);
    }),
    effect(() => {
      writeText(KEYS.selected, s.selectedId.value, store);
    }),
    effect(() => {
      const { folder, anonymousStatisticsEnabled, analyticsNextAttemptAt } = s.settings.value;
      writeJson(KEYS.settings, { folder, anonymousStatisticsEnabled, analyticsNextAttemptAt }, store);
    }),
  ];
  return () => disposers.forEach((d) => d());
}
