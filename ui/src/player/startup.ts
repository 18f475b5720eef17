import { effect } from '@preact/signals';
import type { StartupTask } from '../core/views';
import { emitTo, listen } from '../shell/bridge';
import { PLAYER_NOTICES } from './livePlayer';

/**
 * Each notice the main page shows also goes to the desktop program, which posts it as a
 * desktop notification while the main window is hidden (a scheduled recording starting or
 * failing, a recording that stalls or ends by itself, a station that stopped transmitting).
 */
export const DESKTOP_NOTICE_EVENT = 'desktop-notice';

/**
 * The desktop program's side of the main page: tray events in (the handlers act on the state of
 * the moment), notices out. Outside the shell: nothing.
 */
export const trayEvents: StartupTask = (app) => {
  let disposed = false;
  const offs: (() => void)[] = [];
  const keep = (p: Promise<() => void>) =>
    p.then(
      (off) => (disposed ? off() : offs.push(off)),
      () => {},
    );
  void keep(listen('tray-toggle-playback', () => app.player.togglePlayback()));
  void keep(listen('tray-exit-blocked', () => app.notices.showNotice(PLAYER_NOTICES.exitBlocked, 'warning')));
  offs.push(
    effect(() => {
      const notice = app.state.notice.value;
      if (notice) void emitTo('main', DESKTOP_NOTICE_EVENT, { text: notice.text, kind: notice.kind }).catch(() => {});
    }),
  );
  return () => {
    disposed = true;
    offs.forEach((off) => off());
  };
};
