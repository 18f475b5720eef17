// The shapes the backend's commands answer and read, as the page receives them. They belong to
// no one feature: the command map, the features that call them and their tests all read them here.

/** One MP3 of the recordings folder, as `list_recordings` gives it. */
export interface RecordingInfo {
  name: string;
  path: string;
  size: number;
  modifiedAt: string;
}

/** The recording that runs, as `get_recording` gives it. */
export interface RecordingDetails {
  path: string;
  radioName: string;
  streamUrl: string;
  /** milliseconds since the epoch */
  startedAt: number;
}

/** One song kept in a recording's chapters (`get_recording_markers`). */
export interface SongMarker {
  startSeconds: number;
  artist: string;
  title: string;
  raw: string;
}

/** What the mini player asks of the main window (`mini_player_action`). */
export type MiniAction = 'snapshot' | 'toggle' | 'stop' | 'next' | 'previous' | 'volume' | 'pin' | 'open' | 'hide';

/** What `get_metadata` answers. */
export interface StreamMetadata {
  artist: string;
  title: string;
  raw: string;
  station: string;
  available: boolean;
  source: string;
}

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

export interface SongCoverResult {
  filePath: string;
  fromCache: boolean;
}
