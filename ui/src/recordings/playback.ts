// Playing recordings through the page's second audio element. It and the live stream never
// play together: a recording's start pauses the live stream, a live start calls `stop`.

import type { Signal } from '@preact/signals';
import type { NoticeKind } from '../state/types';
import type { RecordingPlayback } from './types';
import { RECORDING_TEXTS as T } from './texts';
import type { RecordingInfo } from './types';

/** The part of an audio element recording playback drives. */
export interface PlaybackAudio {
  src: string;
  volume: number;
  currentTime: number;
  readonly duration: number;
  pause(): void;
  load(): void;
  play(): Promise<void>;
  removeAttribute(name: string): void;
  addEventListener(type: string, cb: () => void): void;
  removeEventListener(type: string, cb: () => void): void;
}

export interface PlaybackDeps {
  /** the audio element; null until the page has created it */
  audio(): PlaybackAudio | null;
  /** the shell's address for a listed file; null in demonstration mode */
  fileUrl: ((path: string) => string) | null;
  notify(text: string, kind: NoticeKind): void;
  /** pauses the live stream with the given status line */
  pauseLive(line: string): void;
}

export interface PlaybackState {
  playback: Signal<RecordingPlayback>;
  playbackVolume: Signal<number>;
}

export const NO_PLAYBACK: RecordingPlayback = { path: null, playing: false, loading: false, currentTime: 0, duration: 0 };

/** A position this close to the end counts as played through: play starts over. */
export const END_SLACK = 0.25;

export class RecordingPlayer {
  constructor(
    private readonly s: PlaybackState,
    private readonly deps: PlaybackDeps,
  ) {}

  private patch(change: Partial<RecordingPlayback>): void {
    this.s.playback.value = { ...this.s.playback.value, ...change };
  }

  /** Connects the element's events to the playback state; returns the disconnection. */
  attach(audio: PlaybackAudio): () => void {
    const handlers: [string, () => void][] = [
      ['timeupdate', () => this.patch({ currentTime: audio.currentTime })],
      ['loadedmetadata', () => this.patch({ duration: Number.isFinite(audio.duration) ? audio.duration : 0 })],
      ['durationchange', () => Number.isFinite(audio.duration) && this.patch({ duration: audio.duration })],
      ['waiting', () => this.patch({ loading: true })],
      ['playing', () => this.patch({ playing: true, loading: false })],
      ['pause', () => this.patch({ playing: false, loading: false })],
      ['ended', () => this.patch({ playing: false, loading: false, currentTime: this.s.playback.value.duration })],
    ];
    for (const [type, cb] of handlers) audio.addEventListener(type, cb);
    return () => {
      for (const [type, cb] of handlers) audio.removeEventListener(type, cb);
    };
  }

  async toggle(item: RecordingInfo): Promise<void> {
    const { s, deps } = this;
    if (!deps.fileUrl) {
      deps.notify(T.demoPlayback, 'warning');
      return;
    }
    const audio = deps.audio();
    if (!audio) return;
    const current = s.playback.value;
    if (current.path === item.path) {
      if (current.playing) {
        audio.pause();
        this.patch({ playing: false, loading: false });
        return;
      }
      if (current.duration > 0 && current.currentTime >= current.duration - END_SLACK) {
        audio.currentTime = 0;
        this.patch({ currentTime: 0 });
      }
      this.patch({ loading: true });
      try {
        await audio.play();
        this.patch({ playing: true, loading: false });
      } catch {
        this.patch({ playing: false, loading: false });
        deps.notify(T.playbackFailed, 'error');
      }
      return;
    }
    deps.pauseLive(T.pausedForRecording);
    clearSource(audio);
    audio.src = deps.fileUrl(item.path);
    audio.volume = s.playbackVolume.value;
    s.playback.value = { ...NO_PLAYBACK, path: item.path, loading: true };
    try {
      await audio.play();
      // a newer choice (another file, a stop) may have taken over while this one started
      if (s.playback.value.path === item.path) this.patch({ playing: true, loading: false });
    } catch {
      if (s.playback.value.path !== item.path) return;
      s.playback.value = NO_PLAYBACK;
      deps.notify(T.playbackFailed, 'error');
    }
  }

  seek(seconds: number): void {
    const audio = this.deps.audio();
    if (!audio || !Number.isFinite(seconds)) return;
    audio.currentTime = seconds;
    this.patch({ currentTime: seconds });
  }

  setVolume(value: number): void {
    const v = Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
    this.s.playbackVolume.value = v;
    const audio = this.deps.audio();
    if (audio) audio.volume = v;
  }

  stop(): void {
    const audio = this.deps.audio();
    if (audio) clearSource(audio);
    this.s.playback.value = NO_PLAYBACK;
  }
}

function clearSource(audio: PlaybackAudio): void {
  audio.pause();
  audio.removeAttribute('src');
  audio.load();
}
