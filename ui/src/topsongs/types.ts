/** One song of the daily ranking as `get_top_songs` returns it. */
export interface TopSongItem {
  rank: number;
  artist: string;
  title: string;
  plays: number;
  previousRank: number | null;
}

export interface TopSongsRanking {
  label: string;
  generatedAt: string;
  totalPlays: number;
  items: TopSongItem[];
}

/** The ranking as the UI keeps it: with the time it arrived. */
export interface HeldRanking extends TopSongsRanking {
  fetchedAt: number;
}

/** What the last cover lookup of a song gave, and when it was made. */
export interface CoverCheck {
  filePath: string | null;
  checkedAt: number;
}

export interface SongCoverResult {
  filePath: string;
  fromCache: boolean;
}
