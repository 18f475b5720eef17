// The songs of a recording, as the backend reads them from the file's chapters: each one's
// section of the recording, its label on the waveform and the count shown in the list.

import { invoke } from '../shell/bridge';

import type { SongMarker } from '../shell/wire';

export type { SongMarker };

const text = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The backend's answer read leniently: entries without a usable start are left out, in time order. */
export function songMarkers(value: unknown): SongMarker[] {
  if (!Array.isArray(value)) return [];
  const out: SongMarker[] = [];
  for (const v of value) {
    if (typeof v !== 'object' || v === null) continue;
    const e = v as Record<string, unknown>;
    const start = e.startSeconds;
    if (typeof start !== 'number' || !Number.isFinite(start) || start < 0) continue;
    out.push({ startSeconds: start, artist: text(e.artist), title: text(e.title), raw: text(e.raw) });
  }
  return out.sort((a, b) => a.startSeconds - b.startSeconds);
}

/** The markers kept in a recording; none when it has none or they cannot be read. */
export async function fetchSongMarkers(path: string): Promise<SongMarker[]> {
  try {
    return songMarkers(await invoke('get_recording_markers', { inputPath: path }));
  } catch {
    return [];
  }
}

/** What a song is called on the waveform and in the list: the station's whole text. */
export function songLabel(song: SongMarker): string {
  return song.raw || [song.artist, song.title].filter(Boolean).join(' - ');
}

/** The name part of a song's copy: its title, or the station's text when the title is empty. */
export function songNamePart(song: SongMarker): string {
  return song.title || song.raw;
}

/** From the song's marker to the next one, or to the end of the recording. */
export function songSection(songs: SongMarker[], index: number, duration: number): { start: number; end: number } {
  const start = songs[index].startSeconds;
  const next = songs[index + 1]?.startSeconds;
  return { start, end: next === undefined ? duration : Math.min(next, duration) };
}

/** "1 música", "12 músicas". */
export function songCountText(count: number): string {
  return count === 1 ? '1 música' : `${count} músicas`;
}
