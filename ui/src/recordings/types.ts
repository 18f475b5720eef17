export type { RecordingInfo } from '../shell/wire';

/** The schedule that started the current recording: the scheduler stops it once `endsAt` has come. */
export interface ActiveSchedule {
  id: string;
  endTime: string;
  /** the end of this run, in milliseconds since the epoch */
  endsAt: number;
}

/** The recording that runs, as the player bar and the scheduler follow it. */
export interface RecordingStatus {
  active: boolean;
  startedAt: number | null;
  filePath: string | null;
  radioName: string | null;
  scheduled: boolean;
}

/** The playback of a recording through the page's second audio element. */
export interface RecordingPlayback {
  path: string | null;
  playing: boolean;
  loading: boolean;
  currentTime: number;
  duration: number;
}
