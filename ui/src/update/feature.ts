// The update flow of one main window: built on first use (the about view and the dialog share
// it), with the automatic check shortly after start.

import { effect, untracked } from '@preact/signals';
import type { AppContext } from '../core/context';
import type { StartupTask } from '../core/views';
import { errorText, isDesktopShell, restart, updater } from '../shell/bridge';
import { shellFacts } from '../shell/desktopFacts';
import { AUTOMATIC_CHECK_DELAY_MS, UpdateFlow } from './updateFlow';

const flows = new WeakMap<AppContext, UpdateFlow>();

export function updateFlow(app: AppContext): UpdateFlow {
  let flow = flows.get(app);
  if (!flow) {
    flow = new UpdateFlow({
      state: app.state.update,
      checking: app.state.updateChecking,
      // a copy the system's package manager installed is updated by it, never by us
      updater: isDesktopShell() && !shellFacts().updatesFromSystem ? updater() : undefined,
      restart,
      notify: app.notices.showNotice,
      recording: () => app.state.recording.value.active,
      errorText,
    });
    flows.set(app, flow);
  }
  return flow;
}

/** Whether this copy is updated by the system's package manager rather than by its own updater. */
export function updatesFromSystem(): boolean {
  return isDesktopShell() && shellFacts().updatesFromSystem === true;
}

export const automaticUpdateCheck: StartupTask = (app) => {
  if (!isDesktopShell() || updatesFromSystem()) return;
  const timer = setTimeout(() => void updateFlow(app).checkForUpdate(false), AUTOMATIC_CHECK_DELAY_MS);
  // an update held back while a recording ran is offered again once it has ended
  const stopWatching = effect(() => {
    if (!app.state.recording.value.active) untracked(() => updateFlow(app).recordingEnded());
  });
  return () => {
    clearTimeout(timer);
    stopWatching();
  };
};
