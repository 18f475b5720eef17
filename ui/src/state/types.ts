export type ViewId =
  | 'radios'
  | 'favorites'
  | 'dial'
  | 'topSongs'
  | 'schedules'
  | 'recordings'
  | 'settings'
  | 'contact'
  | 'about';

export interface ScheduleEntry {
  id: string;
  radioId: string;
  startTime: string;
  endTime: string;
  days: number[];
  enabled: boolean;
}

export type NoticeKind = 'success' | 'warning' | 'error';

export interface Notice {
  text: string;
  kind: NoticeKind;
  /** distinguishes two notices with the same text, so the newer restarts its timer */
  seq: number;
}

export interface RecordingStatus {
  active: boolean;
  startedAt: number | null;
  filePath: string | null;
  radioName: string | null;
  scheduled: boolean;
}

export interface RecordingPlayback {
  path: string | null;
  playing: boolean;
  loading: boolean;
  currentTime: number;
  duration: number;
}

export interface ContactSeed {
  kind: 'suggestion' | 'offline';
  radioId?: string;
}

export type UpdatePhase = 'hidden' | string;
export interface UpdateState {
  phase: UpdatePhase;
  [extra: string]: unknown;
}

/** Ranking and cover records belong to the top songs feature; the shell stores them whole. */
export type StoredRanking = Record<string, unknown> & { fetchedAt?: number };
export type CoverTable = Record<string, { filePath: string | null; checkedAt: number }>;
