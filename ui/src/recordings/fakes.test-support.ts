// Stand-ins for the shell and the audio element in unit tests: they record what the UI asked
// and answer like the backend and the browser do.

import { signal } from '@preact/signals';
import type { CommandArgsParam, CommandName, CommandResult } from '../shell/commands';
import { DEFAULT_SETTINGS, type AppSettings } from '../state/settings';
import type { NoticeKind } from '../state/types';
import type { RecordingPlayback, RecordingStatus } from './types';
import type { RadioEntry } from '../stations/types';
import type { PlaybackAudio } from './playback';
import { NO_PLAYBACK } from './playback';
import { IDLE, type RecordingBackend } from './recorder';
import type { ActiveSchedule, RecordingInfo } from './types';

export function station(id: string, name = id.toUpperCase()): RadioEntry {
  return {
    id,
    name,
    city: '',
    state: 'RS',
    category: 'Pop',
    logo: '',
    streamUrl: `http://127.0.0.1:9/${id}`,
    notes: '',
    favorite: false,
    source: 'site',
  };
}

export function recordingSignals() {
  return {
    recording: signal<RecordingStatus>(IDLE),
    activeSchedule: signal<ActiveSchedule | null>(null),
    recordings: signal<RecordingInfo[]>([]),
    settings: signal<AppSettings>({ ...DEFAULT_SETTINGS, folder: '/rec' }),
    selectedId: signal('sds-rs'),
    clock: signal(0),
    playback: signal<RecordingPlayback>(NO_PLAYBACK),
    playbackVolume: signal(0.8),
  };
}

/** A recordings folder in memory behind the recording commands. */
export class FakeBackend implements RecordingBackend {
  readonly calls: { cmd: string; args: Record<string, unknown> }[] = [];
  files: RecordingInfo[] = [];
  /** command name → error text it fails with */
  readonly failing = new Map<string, string>();
  picked: string | null = null;
  /** what `get_recording` answers */
  running: unknown = null;
  /** whether the next stop finds audio in the file; without any it removes the file, as FFmpeg's headers alone are no recording */
  audioArrives = true;
  /** runs as `start_recording` answers, with the new path (an end reported meanwhile) */
  onStart: ((path: string) => void) | null = null;
  private recordingPath: string | null = null;
  private started = 0;

  // Answers are the test's own, some of them malformed on purpose, hence the cast.
  async invoke<C extends CommandName>(cmd: C, ...[args]: CommandArgsParam<C>): Promise<CommandResult<C>> {
    return this.answer(cmd, { ...args }) as CommandResult<C>;
  }

  private answer(cmd: CommandName, a: Record<string, unknown>): unknown {
    this.calls.push({ cmd, args: a });
    const fail = this.failing.get(cmd);
    if (fail !== undefined) throw fail;
    switch (cmd) {
      case 'start_recording': {
        if (this.recordingPath) throw 'Ja existe uma gravacao em andamento.';
        const name = `${String(a.radioName)} - ${++this.started}.mp3`;
        this.recordingPath = `${String(a.outputDir)}/${name}`;
        this.files.unshift({ name, path: this.recordingPath, size: 0, modifiedAt: '' });
        this.onStart?.(this.recordingPath);
        return this.recordingPath;
      }
      case 'get_recording':
        return this.running;
      case 'stop_recording': {
        const path = this.recordingPath;
        this.recordingPath = null;
        if (path === null) return null;
        if (!this.audioArrives) this.files = this.files.filter((f) => f.path !== path);
        return { path, saved: this.audioArrives };
      }
      case 'list_recordings':
        return this.files.map((f) => ({ ...f }));
      case 'delete_recording':
        this.files = this.files.filter((f) => f.path !== a.inputPath);
        return null;
      default:
        return null;
    }
  }

  async pickFolder(): Promise<string | null> {
    return this.picked;
  }

  named(cmd: string) {
    return this.calls.filter((c) => c.cmd === cmd);
  }
}

export function noticeLog() {
  const notices: { text: string; kind: NoticeKind }[] = [];
  return { notices, notify: (text: string, kind: NoticeKind) => void notices.push({ text, kind }) };
}

/** An audio element that plays whatever it is given, unless told to refuse. */
export class FakeAudio implements PlaybackAudio {
  src = '';
  volume = 1;
  currentTime = 0;
  duration = Number.NaN;
  refuse = false;
  readonly log: string[] = [];
  private readonly listeners = new Map<string, Set<() => void>>();

  pause(): void {
    this.log.push('pause');
  }
  load(): void {
    this.log.push('load');
  }
  async play(): Promise<void> {
    this.log.push(`play ${this.src}`);
    if (this.refuse) throw new Error('NotSupportedError');
  }
  removeAttribute(name: string): void {
    if (name === 'src') this.src = '';
    this.log.push(`remove ${name}`);
  }
  addEventListener(type: string, cb: () => void): void {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)?.add(cb);
  }
  removeEventListener(type: string, cb: () => void): void {
    this.listeners.get(type)?.delete(cb);
  }
  emit(type: string): void {
    for (const cb of this.listeners.get(type) ?? []) cb();
  }
}
