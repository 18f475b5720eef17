import type { StartupTask } from '../app/views';
import { listen } from '../shell/bridge';
import { PLAYER_NOTICES } from './livePlayer';

/** Tray events; the handlers act on the state of the moment. Outside the shell: nothing. */
export const trayEvents: StartupTask = (app) => {
  let disposed = false;
  const offs: (() => void)[] = [];
  const keep = (p: Promise<() => void>) =>
    p.then(
      (off) => (disposed ? off() : offs.push(off)),
      () => {},
    );
  keep(listen('tray-toggle-playback', () => app.player.togglePlayback()));
  keep(listen('tray-exit-blocked', () => app.notices.showNotice(PLAYER_NOTICES.exitBlocked, 'warning')));
  return () => {
    disposed = true;
    offs.forEach((off) => off());
  };
};
