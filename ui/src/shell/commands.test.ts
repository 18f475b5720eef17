import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { CommandArgs, CommandName } from './commands';

// How the backend reads each argument, as its table's `Args` readers are named.
type Reader<T> = [T] extends [string] ? 'string' : [T] extends [number] ? 'number' : never;
type Readers<A> = {
  [K in keyof A]-?: undefined extends A[K] ? `optional_${Reader<Exclude<A[K], undefined | null>>}` : Reader<A[K]>;
};

// The compiler holds this table to the command map (every command, every argument, how it is
// read); the test below holds it to the backend's table.
const READERS: { [C in CommandName]: Readers<CommandArgs<C>> } = {
  start_recording: { radioName: 'string', streamUrl: 'string', outputDir: 'string' },
  get_recording: {},
  stop_recording: {},
  list_recordings: { outputDir: 'string' },
  delete_recording: { inputPath: 'string' },
  open_recordings_folder: { outputDir: 'string' },
  trim_recording: { inputPath: 'string', startSeconds: 'number', endSeconds: 'number', songTitle: 'optional_string' },
  get_recording_markers: { inputPath: 'string' },
  mini_player_action: { action: 'string', value: 'optional_number' },
  get_metadata: { streamUrl: 'string' },
  resolve_stream: { streamUrl: 'string' },
  get_top_songs: {},
  find_song_cover: { artist: 'string', title: 'string' },
};

/** Each row of the backend's table: its command and the arguments its body reads. */
function backendTable(source: string): Record<string, Record<string, string>> {
  const rows = source.split(/\{"([a-z_]+)", CommandMode::/).slice(1);
  const table: Record<string, Record<string, string>> = {};
  for (let i = 0; i < rows.length; i += 2) {
    const reads = [...rows[i + 1].matchAll(/\ba\.(string|number|optional_string|optional_number)\("(\w+)"\)/g)];
    table[rows[i]] = Object.fromEntries(reads.map(([, reader, key]) => [key, reader]));
  }
  return table;
}

describe('command map', () => {
  it('names the commands of the backend table with the arguments each reads, read the same way', () => {
    const source = readFileSync(new URL('../../../src/app/commands.cpp', import.meta.url), 'utf8');
    const table = backendTable(source);
    expect(Object.keys(table).length).toBeGreaterThan(0);
    expect(table).toEqual(READERS);
  });
});
