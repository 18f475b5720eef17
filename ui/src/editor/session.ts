// One open editor: its markers, the preview through the waveform or the hidden audio element,
// and saving the selection as a new MP3.

import { signal } from '@preact/signals';
import type { RecordingInfo } from '../shell/wire';
import { clampEnd, clampStart, isValidSelection, ZOOM } from './markers';
import { songLabel, songNamePart, songSection, type SongMarker } from './songs';
import { EDITOR_TEXTS } from './texts';
import type { Waveform, WaveformEvents } from './waveform';

/** The part of the hidden audio element the editor drives. */
export interface EditorAudio {
  currentTime: number;
  readonly duration: number;
  play(): Promise<void>;
  pause(): void;
}

export interface EditorDeps {
  /** `songTitle` names the copy after the song cut out, when one was chosen from the list */
  trim(inputPath: string, startSeconds: number, endSeconds: number, songTitle?: string): Promise<string>;
  /** a copy was saved: runs even when the editor was closed before the cut finished */
  onSaved(path: string): void;
  errorText(err: unknown): string;
}

export class EditorSession {
  readonly duration = signal(0);
  readonly position = signal(0);
  readonly start = signal(0);
  readonly end = signal(0);
  readonly zoom = signal<number>(ZOOM.initial);
  readonly ready = signal(false);
  readonly previewing = signal(false);
  readonly saving = signal(false);
  readonly error = signal('');
  /** the songs of the recording, from its chapters */
  readonly songs = signal<SongMarker[]>([]);
  /** the song whose section is selected, until a marker is moved by hand */
  readonly song = signal<number | null>(null);
  closed = false;
  private waveform: Waveform | null = null;
  private audio: EditorAudio | null = null;
  private zoomTouched = false;

  constructor(
    readonly file: RecordingInfo,
    private readonly deps: EditorDeps,
  ) {}

  get valid(): boolean {
    return isValidSelection({ start: this.start.value, end: this.end.value });
  }

  private get selection() {
    return { start: this.start.value, end: this.end.value, duration: this.duration.value };
  }

  // ---- the waveform view ---------------------------------------------------------------

  attachWaveform(w: Waveform): void {
    this.waveform = w;
  }

  readonly waveformEvents: WaveformEvents = {
    ready: (d) => {
      this.duration.value = d;
      this.end.value = d;
      this.waveform?.setRegion(this.start.value, d);
      this.waveform?.setMarkers(this.waveformMarkers());
      this.ready.value = true;
      if (this.zoomTouched) this.waveform?.zoom(this.zoom.value);
    },
    time: (t) => (this.position.value = t),
    play: () => (this.previewing.value = true),
    pause: () => (this.previewing.value = false),
    finish: () => {
      this.previewing.value = false;
      this.position.value = this.start.value;
    },
    error: () => this.waveformFailed(),
    regionUpdated: (start, end) => {
      this.start.value = start;
      this.end.value = end;
      this.song.value = null;
    },
  };

  waveformFailed(): void {
    this.error.value = EDITOR_TEXTS.waveformFailed;
  }

  // ---- the hidden audio element ----------------------------------------------------------

  attachAudio(audio: EditorAudio): void {
    this.audio = audio;
  }

  audioMetadata(): void {
    const d = this.audio?.duration ?? Number.NaN;
    if (Number.isFinite(d) && this.duration.value === 0) {
      this.duration.value = d;
      this.end.value = d;
    }
  }

  audioTime(): void {
    const audio = this.audio;
    if (!audio || this.ready.value) return;
    this.position.value = audio.currentTime;
    if (this.end.value > 0 && audio.currentTime >= this.end.value) {
      audio.pause();
      audio.currentTime = this.start.value;
    }
  }

  audioPlaying(playing: boolean): void {
    if (!this.ready.value) this.previewing.value = playing;
  }

  // ---- the songs -------------------------------------------------------------------------

  setSongs(songs: SongMarker[]): void {
    if (this.closed) return;
    this.songs.value = songs;
    if (this.ready.value) this.waveform?.setMarkers(this.waveformMarkers());
  }

  private waveformMarkers() {
    return this.songs.value.map((song) => ({ time: song.startSeconds, label: songLabel(song) }));
  }

  /** Selects the song's section, from its marker to the next one or the end. */
  cutSong(index: number): void {
    const d = this.duration.value;
    if (d === 0 || !this.songs.value[index]) return;
    const { start, end } = songSection(this.songs.value, index, d);
    if (!(end > start)) return;
    this.start.value = start;
    this.end.value = end;
    this.song.value = index;
    this.waveform?.setRegion(start, end);
  }

  // ---- markers and zoom ------------------------------------------------------------------

  setStart(v: number): void {
    const next = clampStart(v, this.selection);
    if (next === null) return;
    this.song.value = null;
    this.start.value = next;
    this.waveform?.setRegion(next, this.end.value);
  }

  setEnd(v: number): void {
    const next = clampEnd(v, this.selection);
    if (next === null) return;
    this.song.value = null;
    this.end.value = next;
    this.waveform?.setRegion(this.start.value, next);
  }

  markStart(): void {
    this.setStart(this.position.value);
  }

  markEnd(): void {
    this.setEnd(this.position.value);
  }

  setZoom(px: number): void {
    if (!Number.isFinite(px)) return;
    this.zoom.value = px;
    this.zoomTouched = true;
    if (this.ready.value) this.waveform?.zoom(px);
  }

  // ---- preview and saving ----------------------------------------------------------------

  togglePreview(): void {
    if (this.previewing.value) {
      this.waveform?.pause();
      this.audio?.pause();
      return;
    }
    if (!this.valid) return;
    if (this.ready.value && this.waveform) {
      this.waveform.playRegion();
      return;
    }
    const audio = this.audio;
    if (!audio) return;
    audio.currentTime = this.start.value;
    audio.play().catch(() => (this.previewing.value = false));
  }

  async save(): Promise<void> {
    if (!this.valid || this.saving.value) return;
    this.saving.value = true;
    try {
      const song = this.song.value === null ? undefined : this.songs.value[this.song.value];
      const path = await this.deps.trim(this.file.path, this.start.value, this.end.value, song && songNamePart(song));
      this.deps.onSaved(path);
    } catch (err) {
      if (!this.closed) this.error.value = this.deps.errorText(err);
    } finally {
      this.saving.value = false;
    }
  }

  close(): void {
    this.closed = true;
    this.audio?.pause();
    this.waveform?.destroy();
    this.waveform = null;
  }
}

/** The file's name in a path of either kind of separator. */
export function fileName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}
