// The update flow of one main window: built on first use (the about view and the dialog share
// it), with the automatic check shortly after start.

import type { Signal } from '@preact/signals';
import type { AppContext } from '../app/context';
import type { StartupTask } from '../app/views';
import { isDesktopShell, restart, updater } from '../shell/bridge';
import { AUTOMATIC_CHECK_DELAY_MS, UpdateFlow, type UpdateState } from './updateFlow';

const flows = new WeakMap<AppContext, UpdateFlow>();

/** The shared state holder keeps the update record loosely typed; this feature is its writer. */
export function updateState(app: AppContext): Signal<UpdateState> {
  return app.state.update as unknown as Signal<UpdateState>;
}

export function updateFlow(app: AppContext): UpdateFlow {
  let flow = flows.get(app);
  if (!flow) {
    flow = new UpdateFlow({
      state: updateState(app),
      checking: app.state.updateChecking,
      updater: isDesktopShell() ? updater() : undefined,
      restart,
      notify: app.notices.showNotice,
    });
    flows.set(app, flow);
  }
  return flow;
}

export const automaticUpdateCheck: StartupTask = (app) => {
  if (!isDesktopShell()) return;
  const timer = setTimeout(() => void updateFlow(app).checkForUpdate(false), AUTOMATIC_CHECK_DELAY_MS);
  return () => clearTimeout(timer);
};
