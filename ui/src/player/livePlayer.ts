import { computed, effect, signal, untracked, type ReadonlySignal } from '@preact/signals';
import type { AppState } from '../core/context';
import { LIVE_NOW } from './state';
import type { NoticeKind } from '../state/types';
import type { RadioEntry } from '../stations/types';
import type { PlayerHooks } from './hooks';
import { metadataLine, songOf } from './metadata';
import { Reconnection, STALL_MS, TRY_TIMEOUT_MS } from './reconnect';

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
  reconnecting: 'Reconectando...',
} as const;

export const PLAYER_NOTICES = {
  startFailed: 'Não foi possível iniciar esta rádio.',
  tuneFailed: 'Não foi possível sintonizar esta rádio.',
  moveFailed: 'A rádio não respondeu. Confira o endereço do stream.',
  exitBlocked: 'Existe uma gravação em andamento. Pare a gravação antes de sair.',
  gaveUp: 'A rádio parou de transmitir. Tente novamente mais tarde.',
} as const;

/** The part of an audio element the live player drives. */
export interface LiveAudio {
  src: string;
  volume: number;
  readonly error?: unknown;
  readonly currentTime?: number;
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
  /** The stream a station's address names (a playlist's entry); absent in demonstration mode. */
  resolveStream?: (streamUrl: string) => Promise<string>;
}

type StartOutcome = { kind: 'played' } | { kind: 'failed'; error: unknown } | { kind: 'superseded' };

export type StepDirection = 'next' | 'previous';

/** Whether live sound is wanted, or was last paused or stopped (the desktop's media controls tell them apart). */
export type Playback = 'playing' | 'paused' | 'stopped';

/** The song on air from the last metadata read; both empty when none is known. */
export interface Song {
  artist: string;
  title: string;
}

const NO_SONG: Song = { artist: '', title: '' };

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
 * press moves playback only when something plays or connects, or tries the new station at once
 * after a failed start. Every start supersedes the one before it; only the newest start's
 * outcome is written to the flags. A stream that drops while wanted is reconnected by itself.
 */
export class LivePlayer {
  /**
   * The station the bar, the poll and the controls act on: the catalogue's current station,
   * except that the station last started stays while it is still the selected one, even when
   * a directory sync has taken it out of the catalogue. What is heard is what is shown.
   */
  readonly station: ReadonlySignal<RadioEntry | null>;
  readonly playback = signal<Playback>('stopped');
  readonly song = signal<Song>(NO_SONG);

  private startSeq = 0;
  /** a station a direct start or tune is already starting: its selection change must not restart it */
  private exemptId: string | null = null;
  private pollTimer: ReturnType<typeof setInterval> | undefined;
  private pollSeq = 0;
  private hasSource = false;
  /** the address the element was last given: the station's, or the stream its playlist names */
  private sourceUrl = '';
  /** the user asked for live sound and has not paused or stopped since */
  private wanted = false;
  private pending = false;
  /** from a start's beginning to its outcome; a superseding start or a halt takes it over */
  private starting = false;
  private readonly held = signal<RadioEntry | null>(null);
  private reconnection: Reconnection | null = null;
  private stallTimer: ReturnType<typeof setTimeout> | undefined;
  private lastTime = -1;
  private readonly disposers: (() => void)[] = [];

  constructor(
    private readonly s: AppState,
    private readonly deps: LivePlayerDeps,
  ) {
    this.station = computed(() => {
      const held = this.held.value;
      const current = s.currentStation.value;
      return held && held.id === s.selectedId.value && current?.id !== held.id ? held : current;
    });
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
    this.disposers.push(effect(() => this.followReidentified(s.catalogue.value)));
    let pollKey: string | null = null;
    this.disposers.push(
      effect(() => {
        const station = this.station.value;
        const playing = s.live.playing.value;
        const key = playing && station ? station.id + '\u0000' + station.streamUrl : null;
        if (key === pollKey) return;
        pollKey = key;
        // The old station's answers are dropped at once. A change that comes with a start (a
        // card pressed while playing) leaves the new poll to that start's success, so the
        // new station is read once and its line does not go back to "Ao vivo agora" after
        // its first song; the start's own synchronous part has run by the microtask.
        untracked(() => {
          this.stopPoll();
          this.song.value = NO_SONG;
        });
        const seq = this.pollSeq;
        queueMicrotask(() => {
          if (seq === this.pollSeq && !this.starting) this.restartPoll();
        });
      }),
    );
  }

  dispose(): void {
    this.stopPoll();
    this.cancelReconnection();
    clearTimeout(this.stallTimer);
    this.deps.hooks.cancelListeningConfirmation();
    for (const d of this.disposers) d();
    this.disposers.length = 0;
  }

  // ---- actions -------------------------------------------------------------------------------

  /** A station card was pressed. */
  selectStation(station: RadioEntry): void {
    const { s, deps } = this;
    deps.hooks.countSelection(station);
    const direct = s.live.unavailable.value && station.id !== this.station.value?.id;
    if (direct) this.exempt(station.id);
    s.selectedId.value = station.id;
    if (!direct) {
      if (!this.wanted) s.live.status.value = LINES.ready;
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
    const station = this.station.value;
    if (!station) return;
    if (this.wanted || s.live.playing.value || s.live.loading.value) {
      this.halt(LINES.paused, 'paused');
      return;
    }
    deps.hooks.stopRecordingPlayback();
    deps.hooks.startTracking(station);
    s.live.loading.value = true;
    s.live.status.value = LINES.resuming;
    void this.start(station, PLAYER_NOTICES.startFailed);
  }

  stopPlayback(): void {
    this.halt(LINES.stopped, 'stopped');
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
    const target = stepTarget(this.s.visible.value, this.s.catalogue.value, this.station.value, direction);
    if (target) this.tuneStation(target);
  }

  /** Recording playback took over the speakers. */
  pauseForRecording(line: string): void {
    if (!this.wanted && !this.s.live.playing.value && !this.s.live.loading.value) return;
    this.halt(line, 'paused');
  }

  // ---- audio element -------------------------------------------------------------------------

  readonly onWaiting = () => {
    this.deps.hooks.cancelListeningConfirmation();
    this.s.live.loading.value = true;
  };

  readonly onPlaying = () => {
    // The element says "playing" just before its play request settles: a start still pending
    // clears loading itself together with setting playing, so nothing (the mini player
    // above all) ever sees the idle state between connecting and playing.
    if (!this.pending) this.s.live.loading.value = false;
    this.s.live.unavailable.value = false;
    this.deps.hooks.startListeningConfirmation();
    this.watchForStall();
  };

  readonly onPause = () => {
    this.deps.hooks.cancelListeningConfirmation();
  };

  readonly onTimeUpdate = () => {
    const t = this.deps.audio.currentTime;
    if (t === undefined || t > this.lastTime) {
      this.lastTime = t ?? this.lastTime;
      this.watchForStall();
    }
  };

  readonly onError = () => {
    // Errors of a source we already let go of (a reset, a newer start) are not this stream's.
    if (!this.hasSource) return;
    if (!this.pending) return this.onDropped();
    // A start or a retry still settling: its play request fails too and reports the failure.
    if (this.reconnection) return;
    const { s } = this;
    s.live.loading.value = false;
    s.live.playing.value = false;
    s.live.unavailable.value = true;
    s.live.status.value = LINES.unavailable;
  };

  /** The server ended the stream: for a live station that is a drop, not an end. */
  readonly onEnded = () => {
    if (this.hasSource && !this.pending) this.onDropped();
  };

  private attachAudio(): void {
    const a = this.deps.audio;
    if (!a.addEventListener) return;
    const pairs: [string, () => void][] = [
      ['waiting', this.onWaiting],
      ['playing', this.onPlaying],
      ['pause', this.onPause],
      ['timeupdate', this.onTimeUpdate],
      ['error', this.onError],
      ['ended', this.onEnded],
    ];
    for (const [type, cb] of pairs) a.addEventListener(type, cb);
    this.disposers.push(() => {
      for (const [type, cb] of pairs) a.removeEventListener?.(type, cb);
    });
  }

  // ---- reconnection --------------------------------------------------------------------------

  /** (Re)arms the stall watch: a stream that plays nothing for a while has dropped. */
  private watchForStall(): void {
    clearTimeout(this.stallTimer);
    if (!this.hasSource || this.pending) return;
    this.stallTimer = setTimeout(() => {
      if (this.hasSource && !this.pending) this.onDropped();
    }, STALL_MS);
  }

  /**
   * The playing stream died (error, end, stall). The element lets go of it at once, so the play
   * state never sits over a dead stream, and the player tries again by itself.
   */
  private onDropped(): void {
    const { s, deps } = this;
    const station = this.held.value;
    deps.hooks.countFailure(station, deps.audio.error);
    deps.hooks.cancelListeningConfirmation();
    this.release();
    if (!station) return this.halt(LINES.unavailable, 'stopped');
    s.live.playing.value = false;
    s.live.unavailable.value = false;
    s.live.loading.value = true;
    s.live.status.value = LINES.reconnecting;
    this.reconnection = new Reconnection(
      () => this.retry(station),
      () => {
        this.halt(LINES.stopped, 'stopped');
        deps.notify(PLAYER_NOTICES.gaveUp, 'error');
      },
    );
  }

  private async retry(station: RadioEntry): Promise<boolean> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const timedOut = new Promise<StartOutcome>((resolve) => {
      timer = setTimeout(() => resolve({ kind: 'failed', error: null }), TRY_TIMEOUT_MS);
    });
    const outcome = await Promise.race([this.load(station), timedOut]);
    clearTimeout(timer);
    if (outcome.kind !== 'played') {
      // a try that timed out still holds its connection; a superseded one is someone else's
      if (outcome.kind === 'failed') this.release();
      return false;
    }
    this.reconnection = null;
    this.played();
    return true;
  }

  private cancelReconnection(): void {
    this.reconnection?.cancel();
    this.reconnection = null;
  }

  // ---- internals -----------------------------------------------------------------------------

  private exempt(id: string): void {
    this.exemptId = id !== this.s.selectedId.value ? id : null;
  }

  private onSelectionChanged(id: string): void {
    if (this.exemptId !== null) {
      const skip = this.exemptId === id;
      this.exemptId = null;
      if (skip) return;
    }
    // Playing, connecting or reconnecting: the newly selected station is the one to hear.
    if (!this.wanted) return;
    const station = this.station.value;
    if (!station) return;
    this.deps.hooks.startTracking(station);
    this.s.live.loading.value = true;
    void this.start(station, PLAYER_NOTICES.moveFailed);
  }

  /**
   * A sync that gives the station being heard a new id (same stream address) moves the
   * selection to the new id without restarting the stream.
   */
  private followReidentified(catalogue: readonly RadioEntry[]): void {
    const held = untracked(() => this.held.value);
    if (!held || held.id !== untracked(() => this.s.selectedId.value)) return;
    if (held.streamUrl === '' || catalogue.some((e) => e.id === held.id)) return;
    const same = catalogue.find((e) => e.streamUrl === held.streamUrl);
    if (!same) return;
    this.held.value = same;
    this.exempt(same.id);
    this.s.selectedId.value = same.id;
  }

  /** Pause, stop, a recording's playback or giving up: no more live sound until asked again. */
  private halt(line: string, playback: Exclude<Playback, 'playing'>): void {
    const { s } = this;
    this.playback.value = playback;
    this.deps.hooks.cancelListeningConfirmation();
    this.wanted = false;
    this.starting = false;
    this.cancelReconnection();
    this.release();
    s.live.playing.value = false;
    s.live.loading.value = false;
    s.live.unavailable.value = false;
    s.live.status.value = line;
  }

  /** Closes the current connection: pause, drop the source, reload the empty element. */
  private release(): void {
    this.startSeq++;
    this.pending = false;
    this.hasSource = false;
    clearTimeout(this.stallTimer);
    const a = this.deps.audio;
    a.pause();
    a.removeAttribute('src');
    a.load();
  }

  /** Points the element at the station's stream (its playlist resolved) and asks it to play. */
  private async load(station: RadioEntry): Promise<StartOutcome> {
    const { s, deps } = this;
    this.release();
    const seq = this.startSeq;
    this.pending = true;
    let url = station.streamUrl;
    try {
      if (deps.resolveStream) url = await deps.resolveStream(url);
    } catch (error) {
      if (seq !== this.startSeq) return { kind: 'superseded' };
      this.pending = false;
      return { kind: 'failed', error };
    }
    if (seq !== this.startSeq) return { kind: 'superseded' };
    const a = deps.audio;
    this.sourceUrl = url;
    a.src = url;
    a.volume = s.live.volume.value;
    this.hasSource = true;
    this.lastTime = -1;
    let outcome: StartOutcome = { kind: 'played' };
    try {
      await a.play();
    } catch (e) {
      outcome = { kind: 'failed', error: e ?? a.error };
    }
    if (seq !== this.startSeq) return { kind: 'superseded' }; // a newer start or a stop took over
    this.pending = false;
    return outcome;
  }

  private async start(station: RadioEntry, failure: string): Promise<void> {
    const { s, deps } = this;
    this.cancelReconnection();
    this.starting = true;
    this.wanted = true;
    this.playback.value = 'playing';
    this.held.value = station;
    // The catalogue's first station stands in while the selected id names none; the station
    // heard becomes the selected one, so a later sync cannot put another in its place.
    if (s.selectedId.value !== station.id) {
      this.exempt(station.id);
      s.selectedId.value = station.id;
    }
    const outcome = await this.load(station);
    if (outcome.kind === 'superseded') return;
    this.starting = false;
    if (outcome.kind === 'played') {
      this.played();
      return;
    }
    this.wanted = false;
    this.playback.value = 'stopped';
    this.release();
    deps.hooks.countFailure(station, outcome.error);
    s.live.playing.value = false;
    s.live.unavailable.value = true;
    s.live.loading.value = false;
    deps.notify(failure, 'error');
  }

  private played(): void {
    const { s } = this;
    s.live.unavailable.value = false;
    // Playback (re)started: the poll restarts and the line shows the live state until the
    // first metadata. When the flag flips, the poll reaction does that by itself.
    if (s.live.playing.value) this.restartPoll();
    else s.live.playing.value = true;
    s.live.loading.value = false;
    this.watchForStall();
  }

  private stopPoll(): void {
    if (this.pollTimer !== undefined) clearInterval(this.pollTimer);
    this.pollTimer = undefined;
    this.pollSeq++;
  }

  private restartPoll(): void {
    this.stopPoll();
    this.song.value = NO_SONG;
    const station = this.station.value;
    if (!this.s.live.playing.value || !station) return;
    this.s.live.status.value = LINES.live;
    const read = this.deps.readMetadata;
    if (!read) return;
    const seq = this.pollSeq;
    const url = this.sourceUrl || station.streamUrl;
    const once = () => {
      read(url).then(
        (answer) => {
          if (seq !== this.pollSeq) return; // the station or the playing flag changed meanwhile
          const line = metadataLine(answer);
          if (line === '') return;
          this.s.live.status.value = line;
          this.song.value = songOf(answer, line);
        },
        () => {},
      );
    };
    once();
    this.pollTimer = setInterval(once, METADATA_POLL_MS);
  }
}
