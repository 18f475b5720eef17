// The backend's commands as the page calls them: each name with the arguments it takes and the
// result it answers. The names and arguments are the command table's own (commandArgs.ts is
// printed from it); the results are added here. `invoke` takes its types from here, so a
// misspelt name, a missing or ill-typed argument and a wrong use of a result are found by the
// compiler instead of by the user.

import type { CommandArgsTable } from './commandArgs';
import type { MiniAction, RecordingDetails, RecordingInfo, SongCoverResult, SongMarker, StreamMetadata, TopSongsRanking } from './wire';

/** The arguments of a command that reads none. */
type NoArgs = Record<string, never>;

/** What each command answers. */
interface CommandResults {
  /** the MP3 being written */
  start_recording: string;
  get_recording: RecordingDetails | null;
  /** null when nothing was recording; `saved` false when no audio arrived and the file is gone */
  stop_recording: { path: string; saved: boolean } | null;
  list_recordings: RecordingInfo[];
  delete_recording: null;
  open_recordings_folder: null;
  /** the new MP3 */
  trim_recording: string;
  get_recording_markers: SongMarker[];
  mini_player_action: null;
  get_metadata: StreamMetadata;
  resolve_stream: { streamUrl: string };
  get_top_songs: TopSongsRanking;
  /** null when no cover is found */
  find_song_cover: SongCoverResult | null;
}

/** Arguments the page narrows beyond the table's JSON types. */
interface NarrowedArgs {
  mini_player_action: { action: MiniAction };
}

type Narrowed<C extends keyof CommandArgsTable> = C extends keyof NarrowedArgs
  ? Omit<CommandArgsTable[C], keyof NarrowedArgs[C]> & NarrowedArgs[C]
  : CommandArgsTable[C];

export type Commands = {
  [C in keyof CommandArgsTable]: {
    args: Narrowed<C>;
    result: C extends keyof CommandResults ? CommandResults[C] : never;
  };
};

/** Every command of the table has a result here, and nothing else does. */
type Exact<A, B> = [A] extends [B] ? ([B] extends [A] ? true : never) : never;
const resultsMatchTheTable: Exact<keyof CommandResults, keyof CommandArgsTable> = true;
void resultsMatchTheTable;

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]['args'];
export type CommandResult<C extends CommandName> = Commands[C]['result'];

/** The argument object, which a command that reads none may go without. */
export type CommandArgsParam<C extends CommandName> =
  NoArgs extends CommandArgs<C> ? [args?: CommandArgs<C>] : [args: CommandArgs<C>];

/** A typed call of the backend: the shell's, or a stand-in's in tests. */
export type Invoke = <C extends CommandName>(cmd: C, ...args: CommandArgsParam<C>) => Promise<CommandResult<C>>;
