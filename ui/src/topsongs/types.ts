import type { TopSongsRanking } from '../shell/wire';

export type { SongCoverResult, TopSongItem, TopSongsRanking } from '../shell/wire';

/** The ranking as the UI keeps it: with the time it arrived. */
export interface HeldRanking extends TopSongsRanking {
  fetchedAt: number;
}

/** What the last cover lookup of a song gave, and when it was made. */
export interface CoverCheck {
  filePath: string | null;
  checkedAt: number;
}

/** The ranking as stored: read leniently (`asHeldRanking`) where it is shown. */
export type StoredRanking = Record<string, unknown> & { fetchedAt?: number };
export type CoverTable = Record<string, { filePath: string | null; checkedAt: number }>;
