// The arguments of each backend command, as the backend's command table declares them.
// Printed by tools/command_types.cpp: `build/command_types > ui/src/shell/commandArgs.ts`.
// Do not edit: the test run fails when this file and the table differ.

export interface CommandArgsTable {
  start_recording: { radioName: string; streamUrl: string; outputDir: string };
  get_recording: Record<string, never>;
  stop_recording: Record<string, never>;
  list_recordings: { outputDir: string };
  delete_recording: { inputPath: string };
  open_recordings_folder: { outputDir: string };
  trim_recording: { inputPath: string; startSeconds: number; endSeconds: number; songTitle?: string | null };
  get_recording_markers: { inputPath: string };
  mini_player_action: { action: string; value?: number | null };
  get_metadata: { streamUrl: string };
  resolve_stream: { streamUrl: string };
  get_top_songs: Record<string, never>;
  find_song_cover: { artist: string; title: string };
}
