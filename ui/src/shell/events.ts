// The events a page hears through `listen`: each name with its payload. The backend's carry
// what its emitters write (the recorder's end, the mini player's controls, the updater's
// download, the desktop's tray); the pages' own, sent between windows with `emitTo`, carry what
// their sending feature writes, which the listening feature reads as it knows it.

import type { UpdateEvent } from './bridge';

export interface ShellEvents {
  /** a recording ended without being asked; `message` says why, for the user */
  'recording-ended': { path: string; message: string };
  /** a control of the mini player, for the main window's player */
  'mini-player-action': { action: string; value: number | null };
  /** each step of `updater.downloadAndInstall`'s download */
  'update-progress': UpdateEvent;
  /** the tray menu's play/pause */
  'tray-toggle-playback': null;
  /** the tray menu's quit, refused while a recording runs */
  'tray-exit-blocked': null;
  /** whether a tray host now shows the icon */
  'tray-host-changed': boolean;
  /** the main window's player, for the mini window (sent by the page) */
  'mini-player-state': unknown;
  /** a notice of the main page, for the desktop's notifications (sent by the page) */
  'desktop-notice': { text: string; kind: string };
}

export type EventName = keyof ShellEvents;
export type EventPayload<E extends EventName> = ShellEvents[E];
