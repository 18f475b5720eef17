/** One MP3 of the recordings folder, as `list_recordings` gives it. */
export interface RecordingInfo {
  name: string;
  path: string;
  size: number;
  modifiedAt: string;
}

/** The schedule that started the current recording: the scheduler stops it once `endsAt` has come. */
export interface ActiveSchedule {
  id: string;
  endTime: string;
  /** the end of this run, in milliseconds since the epoch */
  endsAt: number;
}
