import { signal } from '@preact/signals';
import type { StateInputs } from '../core/context';
import { KEYS, readStoredJson } from '../state/storage';
import type { CoverTable, StoredRanking } from './types';

const isRecord = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

/** The ranking and the cover lookups as last stored; each is read leniently where it is shown. */
export function topSongsState({ store }: StateInputs) {
  const storedRanking = readStoredJson<unknown>(KEYS.topSongs, null, store);
  const storedCovers = readStoredJson<unknown>(KEYS.topSongCovers, {}, store);
  return {
    ranking: signal<StoredRanking | null>(isRecord(storedRanking) ? storedRanking : null),
    covers: signal<CoverTable>(isRecord(storedCovers) ? (storedCovers as CoverTable) : {}),
    rankingLoading: signal(false),
  };
}

type TopSongsState = ReturnType<typeof topSongsState>;
declare module '../core/context' {
  interface AppState extends TopSongsState {}
}
