import { signal } from '@preact/signals';
import { NO_PLAYBACK } from './playback';
import { IDLE } from './recorder';
import type { ActiveSchedule, RecordingInfo, RecordingPlayback, RecordingStatus } from './types';

/** The recording that runs, the folder's list, the playback of a recording and the editor's file. */
export function recordingsState() {
  return {
    recording: signal<RecordingStatus>(IDLE),
    recordings: signal<RecordingInfo[]>([]),
    playback: signal<RecordingPlayback>(NO_PLAYBACK),
    playbackVolume: signal(0.8),
    /** the recording open in the editor, or null */
    editing: signal<RecordingInfo | null>(null),
    activeSchedule: signal<ActiveSchedule | null>(null),
  };
}

type RecordingsState = ReturnType<typeof recordingsState>;
declare module '../core/context' {
  interface AppState extends RecordingsState {}
}
