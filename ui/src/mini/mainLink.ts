// The main window's side of the mini player: publish the state whenever what it shows changes,
// and answer the controls the backend relays.

import { effect, untracked } from '@preact/signals';
import type { StartupTask } from '../core/views';
import { emitTo, isDesktopShell, listen } from '../shell/bridge';
import { orderedSender } from './orderedSender';
import { handleMiniAction, MINI_ACTION_EVENT, MINI_STATE_EVENT, miniStateOf } from './miniState';

export const miniPlayerLink: StartupTask = (app) => {
  if (!isDesktopShell()) return;
  const s = app.state;
  // a mini window that is not there (or not yet) simply misses this one
  // The desktop program reads this same message for the desktop's media controls, which also
  // show the song on air and tell a pause from a stop; the mini window ignores those fields.
  const stateNow = () => ({ ...miniStateOf(s, app.player.station.value), ...app.player.song.value, playback: app.player.playback.value });
  const send = orderedSender(() => emitTo('mini', MINI_STATE_EVENT, untracked(stateNow)));
  const publish = () => void send();

  const stopPublishing = effect(() => {
    const station = app.player.station.value;
    void [station?.id, station?.logo, s.live.status.value, s.live.playing.value, s.live.loading.value, s.live.volume.value];
    void [app.player.song.value, app.player.playback.value];
    publish();
  });

  let disposed = false;
  let off: (() => void) | undefined;
  listen<{ action?: unknown; value?: unknown }>(MINI_ACTION_EVENT, (payload) => {
    const { action, value } = payload && typeof payload === 'object' ? payload : {};
    handleMiniAction(
      {
        publish,
        togglePlayback: () => app.player.togglePlayback(),
        stopPlayback: () => app.player.stopPlayback(),
        stepStation: (d) => app.player.stepStation(d),
        setVolume: (v) => app.player.setVolume(v),
      },
      action,
      value,
    );
  }).then(
    (o) => (disposed ? o() : (off = o)),
    () => {},
  );

  return () => {
    disposed = true;
    stopPublishing();
    off?.();
  };
};
