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

export type NoticeKind = 'success' | 'warning' | 'error';

export interface Notice {
  text: string;
  kind: NoticeKind;
  /** distinguishes two notices with the same text, so the newer restarts its timer */
  seq: number;
}
