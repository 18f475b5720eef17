// The backend's commands as the page calls them: each name with the arguments it reads and the
// result it answers, row for row as the backend's command table has them. `invoke` takes its
// types from here, so a misspelt name, a missing or ill-typed argument and a wrong use of a
// result are found by the compiler instead of by the user.

import type { MiniAction, RecordingDetails, RecordingInfo, SongCoverResult, SongMarker, StreamMetadata, TopSongsRanking } from './wire';

/** The arguments of a command that reads none. */
type NoArgs = Record<string, never>;

export interface Commands {
  start_recording: {
    args: { radioName: string; streamUrl: string; outputDir: string };
    /** the MP3 being written */
    result: string;
  };
  get_recording: { args: NoArgs; result: RecordingDetails | null };
  /** null when nothing was recording; `saved` false when no audio arrived and the file is gone */
  stop_recording: { args: NoArgs; result: { path: string; saved: boolean } | null };
  list_recordings: { args: { outputDir: string }; result: RecordingInfo[] };
  delete_recording: { args: { inputPath: string }; result: null };
  open_recordings_folder: { args: { outputDir: string }; result: null };
  trim_recording: {
    args: { inputPath: string; startSeconds: number; endSeconds: number; songTitle?: string };
    /** the new MP3 */
    result: string;
  };
  get_recording_markers: { args: { inputPath: string }; result: SongMarker[] };
  mini_player_action: { args: { action: MiniAction; value?: number | null }; result: null };
  get_metadata: { args: { streamUrl: string }; result: StreamMetadata };
  resolve_stream: { args: { streamUrl: string }; result: { streamUrl: string } };
  get_top_songs: { args: NoArgs; result: TopSongsRanking };
  /** null when no cover is found */
  find_song_cover: { args: { artist: string; title: string }; result: SongCoverResult | null };
}

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]['args'];
export type CommandResult<C extends CommandName> = Commands[C]['result'];

/** The argument object, which a command that reads none may go without. */
export type CommandArgsParam<C extends CommandName> =
  NoArgs extends CommandArgs<C> ? [args?: CommandArgs<C>] : [args: CommandArgs<C>];

/** A typed call of the backend: the shell's, or a stand-in's in tests. */
export type Invoke = <C extends CommandName>(cmd: C, ...args: CommandArgsParam<C>) => Promise<CommandResult<C>>;
