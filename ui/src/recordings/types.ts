/** One MP3 of the recordings folder, as `list_recordings` gives it. */
export interface RecordingInfo {
  name: string;
  path: string;
  size: number;
  modifiedAt: string;
}

/** The schedule that started the current recording: the scheduler stops it at `endTime`. */
export interface ActiveSchedule {
  id: string;
  endTime: string;
}
