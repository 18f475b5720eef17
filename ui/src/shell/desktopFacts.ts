// What the desktop application's shells offer beyond the common bridge: what they know of this
// computer (in the bridge's `config`) and, in the desktop window only, the tray host question
// and the mini window. Every member is optional: an older shell or a browser has none.

import type { ShellBridge } from './bridge';
import type { EventName } from './events';

export interface ShellFacts {
  /** the real folder a relative recordings setting means, e.g. "~/Downloads/Ondalume" */
  recordingsFolder?: string;
  /** the program was installed by the system's package manager, which also updates it */
  updatesFromSystem?: boolean;
}

export interface DesktopWindows {
  /** whether a tray host shows our icon; its changes arrive as TRAY_HOST_EVENT */
  trayHost?(): Promise<boolean>;
  /** shows the mini window in the corner of the screen */
  showMiniPlayer?(): Promise<void>;
}

export const TRAY_HOST_EVENT = 'tray-host-changed' satisfies EventName;

type DesktopShell = ShellBridge & DesktopWindows & { config?: ShellFacts };

function shell(): DesktopShell | undefined {
  return typeof window === 'undefined' ? undefined : (window.__ONDALUME__);
}

export function shellFacts(): ShellFacts {
  const c = shell()?.config;
  return {
    recordingsFolder: typeof c?.recordingsFolder === 'string' ? c.recordingsFolder : undefined,
    updatesFromSystem: c?.updatesFromSystem === true,
  };
}

export function desktopWindows(): DesktopWindows | undefined {
  return shell();
}
