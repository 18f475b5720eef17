// Starting and stopping recordings, the recordings list, deleting and the recordings folder.
// Every backend call goes through `backend`; without one (an ordinary browser) recording is
// simulated and the rest only explains where it works.

import { effect, signal, untracked, type Signal } from '@preact/signals';
import type { AppSettings } from '../state/settings';
import type { TextStore } from '../state/storage';
import type { Invoke } from '../shell/commands';
import type { RecordingDetails } from '../shell/wire';
import type { NoticeKind } from '../state/types';
import type { RadioEntry } from '../stations/types';
import { isStalled, observeListing, SIZE_POLL_MS, startGrowth, type GrowthState } from './growth';
import { shownFolder } from './folder';
import { keepActiveSchedule, keptActiveSchedule } from './activeSchedule';
import { RECORDING_TEXTS as T } from './texts';
import type { ActiveSchedule, RecordingInfo, RecordingStatus } from './types';

/** The shell services recording needs; null in demonstration mode. */
export interface RecordingBackend {
  invoke: Invoke;
  pickFolder(title: string): Promise<string | null>;
}

export interface RecorderState {
  recording: Signal<RecordingStatus>;
  activeSchedule: Signal<ActiveSchedule | null>;
  recordings: Signal<RecordingInfo[]>;
  settings: Signal<AppSettings>;
  selectedId: Signal<string>;
  clock: Signal<number>;
}

export interface RecorderDeps {
  backend: RecordingBackend | null;
  notify(text: string, kind: NoticeKind): void;
  /** the system confirmation dialog */
  confirm(text: string): boolean;
  now(): number;
  errorText(err: unknown): string;
  /** where the schedule of the running recording is kept across page loads */
  store?: TextStore;
  /** the recording playback's current path and its stop */
  playbackPath(): string | null;
  stopRecordingPlayback(): void;
}

export const IDLE: RecordingStatus = { active: false, startedAt: null, filePath: null, radioName: null, scheduled: false };

export class Recorder {
  /** size of the file being recorded and when it last grew; null while nothing is recorded */
  readonly growth = signal<GrowthState | null>(null);
  private sizeTimer: ReturnType<typeof setInterval> | undefined;
  private readonly disposers: (() => void)[] = [];
  /** a start waits for the backend's answer; an end reported meanwhile is kept for it */
  private starting = false;
  private readonly endedWhileStarting = new Set<string>();

  constructor(
    private readonly s: RecorderState,
    private readonly deps: RecorderDeps,
  ) {
    // The list follows the folder: once at start-up and after every change of it.
    let folder: string | null = null;
    this.disposers.push(
      effect(() => {
        const next = s.settings.value.folder;
        if (next === folder) return;
        folder = next;
        void this.refreshRecordings();
      }),
    );
    this.disposers.push(
      effect(() => {
        const { active, startedAt, filePath } = s.recording.value;
        untracked(() => this.stopSizeWatch());
        if (active && deps.backend && filePath) untracked(() => this.startSizeWatch(startedAt ?? deps.now(), filePath));
      }),
    );
  }

  dispose(): void {
    this.stopSizeWatch();
    for (const d of this.disposers) d();
  }

  get folder(): string {
    return this.s.settings.value.folder;
  }

  /** True while the file being recorded has not grown for the stall period. */
  stalled(now: number): boolean {
    const g = this.growth.value;
    return g !== null && this.s.recording.value.active && isStalled(g, now);
  }

  async recordStation(station: RadioEntry, schedule?: ActiveSchedule): Promise<void> {
    const { s, deps } = this;
    if (!schedule) s.selectedId.value = station.id;
    const scheduled = schedule !== undefined;
    if (!deps.backend) {
      this.becomeActive(`${shownFolder(this.folder)}/${station.name}.mp3`, station.name, schedule);
      deps.notify(T.demoRecording, 'warning');
      return;
    }
    let path: string;
    this.starting = true;
    try {
      path = String(
        await deps.backend.invoke('start_recording', {
          radioName: station.name,
          streamUrl: station.streamUrl,
          outputDir: this.folder,
        }),
      );
    } catch (err) {
      deps.notify(deps.errorText(err), 'error');
      return;
    } finally {
      this.starting = false;
    }
    // FFmpeg may give up (a stream that answers 404) before the start's answer arrives: its
    // "recording-ended" has already said why.
    const endedAlready = this.endedWhileStarting.has(path);
    this.endedWhileStarting.clear();
    if (endedAlready) return;
    this.becomeActive(path, station.name, schedule);
    deps.notify(scheduled ? T.startedScheduled(station.name) : T.startedManual(station.name), 'success');
  }

  async finishRecording(): Promise<void> {
    const { deps } = this;
    let saved = true;
    if (deps.backend) {
      try {
        const stopped = await deps.backend.invoke('stop_recording');
        // The backend removes a file that holds no audio; saying "saved" would be a lie.
        if (stopped?.saved === false) saved = false;
      } catch (err) {
        deps.notify(deps.errorText(err), 'error');
        return;
      }
    }
    this.becomeIdle(saved);
    await this.refreshRecordings();
    deps.notify(saved ? T.finished : T.nothingRecorded, saved ? 'success' : 'warning');
  }

  /**
   * Shows the recording the backend runs, with its true start: a page loaded anew (a reload, a
   * second page, a page whose web process crashed) can follow it and stop it.
   */
  async showRunningRecording(): Promise<void> {
    const { s, deps } = this;
    if (!deps.backend || s.recording.value.active) return;
    let running: RunningRecording | null;
    try {
      running = readRunningRecording(await deps.backend.invoke('get_recording'));
    } catch {
      return;
    }
    if (!running || s.recording.value.active) return;
    const schedule = keptActiveSchedule(deps.store, running.path);
    s.recording.value = { active: true, startedAt: running.startedAt, filePath: running.path, radioName: running.radioName, scheduled: schedule !== null };
    s.activeSchedule.value = schedule;
  }

  /** The backend's "recording-ended": FFmpeg stopped without being asked, for the reason given. */
  async recordingEnded(payload: unknown): Promise<void> {
    const { s, deps } = this;
    const ended = readRecordingEnded(payload);
    if (!ended) return;
    if (this.starting) this.endedWhileStarting.add(ended.path);
    if (s.recording.value.active && s.recording.value.filePath === ended.path) this.becomeIdle();
    deps.notify(ended.message, 'error');
    await this.refreshRecordings();
  }

  async refreshRecordings(): Promise<void> {
    const { s, deps } = this;
    if (!deps.backend) return;
    let list: RecordingInfo[];
    try {
      list = readRecordingList(await deps.backend.invoke('list_recordings', { outputDir: this.folder }));
    } catch {
      list = [];
    }
    s.recordings.value = list;
    const playing = deps.playbackPath();
    if (playing !== null && !list.some((e) => e.path === playing)) deps.stopRecordingPlayback();
  }

  async deleteRecording(item: RecordingInfo): Promise<void> {
    const { s, deps } = this;
    if (item.path === lockedPath(s.recording.value)) return;
    if (!deps.confirm(T.confirmDelete(item.name))) return;
    if (deps.playbackPath() === item.path) deps.stopRecordingPlayback();
    if (!deps.backend) return;
    try {
      await deps.backend.invoke('delete_recording', { inputPath: item.path });
    } catch (err) {
      deps.notify(deps.errorText(err), 'error');
      return;
    }
    await this.refreshRecordings();
    deps.notify(T.deleted, 'success');
  }

  async openFolder(): Promise<void> {
    const { deps } = this;
    if (!deps.backend) {
      deps.notify(T.demoOpenFolder, 'warning');
      return;
    }
    try {
      await deps.backend.invoke('open_recordings_folder', { outputDir: this.folder });
    } catch (err) {
      deps.notify(deps.errorText(err), 'error');
    }
  }

  async chooseRecordingsFolder(): Promise<void> {
    const { s, deps } = this;
    if (!deps.backend) {
      deps.notify(T.demoChooseFolder, 'warning');
      return;
    }
    const picked = await deps.backend.pickFolder(T.pickFolderTitle);
    if (typeof picked === 'string' && picked !== '') s.settings.value = { ...s.settings.value, folder: picked };
  }

  private becomeActive(filePath: string, radioName: string, schedule: ActiveSchedule | undefined): void {
    this.s.recording.value = {
      active: true,
      startedAt: this.deps.now(),
      filePath,
      radioName,
      scheduled: schedule !== undefined,
    };
    this.s.activeSchedule.value = schedule ?? null;
    if (this.deps.backend) keepActiveSchedule(this.deps.store, filePath, schedule ?? null);
  }

  /** The recording has stopped; its file stays the last one made, unless nothing was kept. */
  private becomeIdle(kept = true): void {
    const { s, deps } = this;
    s.recording.value = { ...IDLE, filePath: kept ? s.recording.value.filePath : null };
    s.activeSchedule.value = null;
    if (deps.backend) keepActiveSchedule(deps.store, null, null);
  }

  // The size is read from the same listing the view uses, but only the recording's own entry
  // is taken: the shown list changes only when the user or a finished action refreshes it.
  private startSizeWatch(startedAt: number, filePath: string): void {
    const backend = this.deps.backend;
    if (!backend) return;
    this.growth.value = startGrowth(startedAt);
    const folder = this.folder;
    this.sizeTimer = setInterval(() => {
      void backend.invoke('list_recordings', { outputDir: folder }).then(
        (listing) => {
          const g = this.growth.value;
          if (g && this.s.recording.value.filePath === filePath)
            this.growth.value = observeListing(g, readRecordingList(listing), filePath, this.deps.now());
        },
        () => {},
      );
    }, SIZE_POLL_MS);
  }

  private stopSizeWatch(): void {
    if (this.sizeTimer !== undefined) clearInterval(this.sizeTimer);
    this.sizeTimer = undefined;
    this.growth.value = null;
  }
}

/** The file of the recording that runs, whose row can be neither cut nor deleted; null when idle. */
export function lockedPath(status: RecordingStatus): string | null {
  return status.active ? status.filePath : null;
}

/** What `get_recording` answers about the recording that runs. */
/** The part of it a page follows. */
export type RunningRecording = Pick<RecordingDetails, 'path' | 'radioName' | 'startedAt'>;

export function readRunningRecording(value: unknown): RunningRecording | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.path !== 'string' || v.path === '') return null;
  return {
    path: v.path,
    radioName: typeof v.radioName === 'string' ? v.radioName : '',
    startedAt: typeof v.startedAt === 'number' && Number.isFinite(v.startedAt) ? v.startedAt : Date.now(),
  };
}

function readRecordingEnded(value: unknown): { path: string; message: string } | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.path !== 'string' || typeof v.message !== 'string') return null;
  return { path: v.path, message: v.message };
}

/**
 * The listing as the view relies on it. Entries without a text path and name are left out; a
 * size that is not a finite number of bytes counts as 0 and a date that is not text as empty.
 */
export function readRecordingList(value: unknown): RecordingInfo[] {
  if (!Array.isArray(value)) return [];
  const out: RecordingInfo[] = [];
  for (const item of value as unknown[]) {
    if (typeof item !== 'object' || item === null) continue;
    const e = item as Record<string, unknown>;
    if (typeof e.path !== 'string' || typeof e.name !== 'string') continue;
    const size = typeof e.size === 'number' && Number.isFinite(e.size) && e.size >= 0 ? e.size : 0;
    out.push({ name: e.name, path: e.path, size, modifiedAt: typeof e.modifiedAt === 'string' ? e.modifiedAt : '' });
  }
  return out;
}
