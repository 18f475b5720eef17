// Connects the listening statistics to the live player of one main window.

import type { AppContext } from '../core/context';
import type { StartupTask } from '../core/views';
import { playerHooks } from '../player/hooks';
import { ListeningStatistics } from './listening';

const instances = new WeakMap<AppContext, ListeningStatistics>();

function liveAudio(): HTMLAudioElement | null {
  return typeof document === 'undefined' ? null : (document.getElementById('live-audio') as HTMLAudioElement | null);
}

export function listeningStatistics(app: AppContext): ListeningStatistics {
  let stats = instances.get(app);
  if (!stats) {
    stats = new ListeningStatistics({ store: app.store, settings: app.state.settings, audio: liveAudio });
    instances.set(app, stats);
  }
  return stats;
}

export const statisticsStartup: StartupTask = (app) => {
  const stats = listeningStatistics(app);
  const saved = { ...playerHooks };
  Object.assign(playerHooks, {
    countSelection: stats.countSelection,
    startTracking: stats.startTracking,
    startListeningConfirmation: stats.startListeningConfirmation,
    cancelListeningConfirmation: stats.cancelListeningConfirmation,
    countFailure: stats.countFailure,
  });
  return () => {
    stats.cancelListeningConfirmation();
    playerHooks.countSelection = saved.countSelection;
    playerHooks.startTracking = saved.startTracking;
    playerHooks.startListeningConfirmation = saved.startListeningConfirmation;
    playerHooks.cancelListeningConfirmation = saved.cancelListeningConfirmation;
    playerHooks.countFailure = saved.countFailure;
  };
};
