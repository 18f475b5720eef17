import { effect, untracked } from '@preact/signals';
import type { AppState } from '../state/appState';
import { LIVE_NOW } from '../state/appState';
import type { NoticeKind } from '../state/types';
import type { RadioEntry } from '../stations/types';
import type { PlayerHooks } from './hooks';
import { metadataLine } from './metadata';

export const METADATA_POLL_MS = 20_000;

export const LINES = {
  live: LIVE_NOW,
  ready: 'Pronta para tocar',
  connecting: 'Tentando conectar à rádio...',
  tuning: 'Sintonizando pelo Roziva Vivo...',
  resuming: 'Atualizando áudio ao vivo...',
  paused: 'Pausada',
  stopped: 'Parada',
  unavailable: 'Rádio indisponível',
} as const;

export const PLAYER_NOTICES = {
  startFailed: 'Não foi possível iniciar esta rádio.',
  tuneFailed: 'Não foi possível sintonizar esta rádio.',
  moveFailed: 'A rádio não respondeu. Confira o endereço do stream.',
  exitBlocked: 'Existe uma gravação em andamento. Pare a gravação antes de sair.',
} as const;

/** The part of an audio element the live player drives. */
export interface LiveAudio {
  src: string;
  volume: number;
  readonly error?: unknown;
  pause(): void;
  load(): void;
  play(): Promise<void>;
  removeAttribute(name: string): void;
  addEventListener?(type: string, cb: () => void): void;
  removeEventListener?(type: string, cb: () => void): void;
}

export interface LivePlayerDeps {
  audio: LiveAudio;
  hooks: PlayerHooks;
  notify(text: string, kind: NoticeKind): void;
  /** `get_metadata` through the shell; absent in demonstration mode. */
  readMetadata?: (streamUrl: string) => Promise<unknown>;
}

export type StepDirection = 'next' | 'previous';

/** The station `stepStation` tunes: walks the visible list, else the whole catalogue. */
export function stepTarget(
  visible: readonly RadioEntry[],
  catalogue: readonly RadioEntry[],
  current: RadioEntry | null,
  direction: StepDirection,
): RadioEntry | null {
  const list = visible.length > 0 ? visible : catalogue;
  if (list.length === 0) return null;
  const at = current ? list.findIndex((e) => e.id === current.id) : -1;
  if (at < 0) return list[0];
  const next = direction === 'next' ? at + 1 : at - 1;
  return list[(next + list.length) % list.length];
}

export function clampVolume(v: number): number {
  if (!Number.isFinite(v)) return 0;
  return Math.min(1, Math.max(0, v));
}

/**
 * Live playback of the current station. Selecting a station and playing it are distinct: a card
 * press moves playback only when something plays, or tries the new station at once after a
 * failed start. Every start supersedes the one before it; only the newest start's outcome is
 * written to the flags.
 */
export class LivePlayer {
  private startSeq = 0;
  /** a station a direct start or tune is already starting: its selection change must not restart it */
  private exemptId: string | null = null;
  private pollTimer: ReturnType<typeof setInterval> | undefined;
  private pollSeq = 0;
  private hasSource = false;
  private readonly disposers: (() => void)[] = [];

  constructor(
    private readonly s: AppState,
    private readonly deps: LivePlayerDeps,
  ) {
    this.attachAudio();
    let first = true;
    this.disposers.push(
      effect(() => {
        const id = s.selectedId.value;
        if (first) {
          first = false;
          return;
        }
        untracked(() => this.onSelectionChanged(id));
      }),
    );
    let pollKey: string | null = null;
    this.disposers.push(
      effect(() => {
        const station = s.currentStation.value;
        const playing = s.live.playing.value;
        const key = playing && station ? station.id + '\u0000' + station.streamUrl : null;
        if (key === pollKey) return;
        pollKey = key;
        untracked(() => this.restartPoll());
      }),
    );
  }

  dispose(): void {
    this.stopPoll();
    this.deps.hooks.cancelListeningConfirmation();
    for (const d of this.disposers) d();
    this.disposers.length = 0;
  }

  // ---- actions -------------------------------------------------------------------------------

  /** A station card was pressed. */
  selectStation(station: RadioEntry): void {
    const { s, deps } = this;
    deps.hooks.countSelection(station);
    const direct = s.live.unavailable.value && station.id !== s.currentStation.value?.id;
    if (direct) this.exempt(station.id);
    s.selectedId.value = station.id;
    if (!direct) {
      if (!s.live.playing.value) s.live.status.value = LINES.ready;
      return;
    }
    deps.hooks.stopRecordingPlayback();
    deps.hooks.startTracking(station);
    s.live.loading.value = true;
    s.live.status.value = LINES.connecting;
    void this.start(station, PLAYER_NOTICES.startFailed);
  }

  /** A direct tune (Roziva Vivo, next and previous). */
  tuneStation(station: RadioEntry): void {
    const { s, deps } = this;
    deps.hooks.stopRecordingPlayback();
    this.exempt(station.id);
    s.selectedId.value = station.id;
    deps.hooks.countSelection(station);
    deps.hooks.startTracking(station);
    s.live.loading.value = true;
    s.live.status.value = LINES.tuning;
    void this.start(station, PLAYER_NOTICES.tuneFailed);
  }

  togglePlayback(): void {
    const { s, deps } = this;
    const station = s.currentStation.value;
    if (!station) return;
    if (s.live.playing.value || s.live.loading.value) {
      deps.hooks.cancelListeningConfirmation();
      this.release();
      s.live.playing.value = false;
      s.live.unavailable.value = false;
      s.live.loading.value = false;
      s.live.status.value = LINES.paused;
      return;
    }
    deps.hooks.stopRecordingPlayback();
    deps.hooks.startTracking(station);
    s.live.loading.value = true;
    s.live.status.value = LINES.resuming;
    void this.start(station, PLAYER_NOTICES.startFailed);
  }

  stopPlayback(): void {
    const { s, deps } = this;
    deps.hooks.cancelListeningConfirmation();
    this.release();
    s.live.playing.value = false;
    s.live.loading.value = false;
    s.live.unavailable.value = false;
    s.live.status.value = LINES.stopped;
  }

  setVolume(v: number): void {
    const value = clampVolume(v);
    this.s.live.volume.value = value;
    if (value > 0) this.s.live.lastAudibleVolume.value = value;
    this.deps.audio.volume = value;
  }

  toggleMute(): void {
    this.setVolume(this.s.live.volume.value > 0 ? 0 : this.s.live.lastAudibleVolume.value);
  }

  stepStation(direction: StepDirection): void {
    const target = stepTarget(this.s.visible.value, this.s.catalogue.value, this.s.currentStation.value, direction);
    if (target) this.tuneStation(target);
  }

  /** Recording playback took over the speakers. */
  pauseForRecording(line: string): void {
    if (!this.s.live.playing.value && !this.s.live.loading.value) return;
    this.deps.hooks.cancelListeningConfirmation();
    this.release();
    this.s.live.playing.value = false;
    this.s.live.loading.value = false;
    this.s.live.status.value = line;
  }

  // ---- audio element -------------------------------------------------------------------------

  readonly onWaiting = () => {
    this.deps.hooks.cancelListeningConfirmation();
    this.s.live.loading.value = true;
  };

  readonly onPlaying = () => {
    this.s.live.loading.value = false;
    this.s.live.unavailable.value = false;
    this.deps.hooks.startListeningConfirmation();
  };

  readonly onPause = () => {
    this.deps.hooks.cancelListeningConfirmation();
  };

  readonly onError = () => {
    // Errors of a source we already let go of (a reset, a newer start) are not this stream's.
    if (!this.hasSource) return;
    const { s } = this;
    if (!this.pending) this.deps.hooks.countFailure(s.currentStation.value, this.deps.audio.error);
    s.live.loading.value = false;
    s.live.playing.value = false;
    s.live.unavailable.value = true;
    s.live.status.value = LINES.unavailable;
  };

  private attachAudio(): void {
    const a = this.deps.audio;
    if (!a.addEventListener) return;
    const pairs: [string, () => void][] = [
      ['waiting', this.onWaiting],
      ['playing', this.onPlaying],
      ['pause', this.onPause],
      ['error', this.onError],
    ];
    for (const [type, cb] of pairs) a.addEventListener(type, cb);
    this.disposers.push(() => {
      for (const [type, cb] of pairs) a.removeEventListener?.(type, cb);
    });
  }

  // ---- internals -----------------------------------------------------------------------------

  private pending = false;

  private exempt(id: string): void {
    this.exemptId = id !== this.s.selectedId.value ? id : null;
  }

  private onSelectionChanged(id: string): void {
    if (this.exemptId !== null) {
      const skip = this.exemptId === id;
      this.exemptId = null;
      if (skip) return;
    }
    if (!this.s.live.playing.value) return;
    const station = this.s.currentStation.value;
    if (!station) return;
    this.deps.hooks.startTracking(station);
    this.s.live.loading.value = true;
    void this.start(station, PLAYER_NOTICES.moveFailed);
  }

  /** Closes the current connection: pause, drop the source, reload the empty element. */
  private release(): void {
    this.startSeq++;
    this.pending = false;
    this.hasSource = false;
    const a = this.deps.audio;
    a.pause();
    a.removeAttribute('src');
    a.load();
  }

  private async start(station: RadioEntry, failure: string): Promise<void> {
    const { s, deps } = this;
    this.release();
    const seq = this.startSeq;
    const a = deps.audio;
    a.src = station.streamUrl;
    a.volume = s.live.volume.value;
    this.hasSource = true;
    this.pending = true;
    let ok = true;
    let error: unknown = null;
    try {
      await a.play();
    } catch (e) {
      ok = false;
      error = e;
    }
    if (seq !== this.startSeq) return; // a newer start or a stop took over
    this.pending = false;
    if (ok) {
      s.live.unavailable.value = false;
      // Playback (re)started: the poll restarts and the line shows the live state until the
      // first metadata. When the flag flips, the poll reaction does that by itself.
      if (s.live.playing.value) this.restartPoll();
      else s.live.playing.value = true;
    } else {
      deps.hooks.countFailure(station, error ?? a.error);
      s.live.playing.value = false;
      s.live.unavailable.value = true;
      deps.notify(failure, 'error');
    }
    s.live.loading.value = false;
  }

  private stopPoll(): void {
    if (this.pollTimer !== undefined) clearInterval(this.pollTimer);
    this.pollTimer = undefined;
    this.pollSeq++;
  }

  private restartPoll(): void {
    this.stopPoll();
    const station = this.s.currentStation.value;
    if (!this.s.live.playing.value || !station) return;
    this.s.live.status.value = LINES.live;
    const read = this.deps.readMetadata;
    if (!read) return;
    const seq = this.pollSeq;
    const once = () => {
      read(station.streamUrl).then(
        (answer) => {
          if (seq !== this.pollSeq) return; // the station or the playing flag changed meanwhile
          const line = metadataLine(answer);
          if (line !== '') this.s.live.status.value = line;
        },
        () => {},
      );
    };
    once();
    this.pollTimer = setInterval(once, METADATA_POLL_MS);
  }
}
