// The player bar's way to the mini player on desktops without a tray host (GNOME by default),
import { IconButton } from '../components/IconButton';
// where no tray icon can open it. The shell says whether a host shows our icon, and again
// whenever one appears or goes; with a host the tray's click is the way, and the button goes.

import { signal } from '@preact/signals';
import { PictureInPicture2 } from '../icons';
import { listen } from '../shell/bridge';
import { desktopWindows, TRAY_HOST_EVENT } from '../shell/desktopFacts';

const offered = signal(false);
let watching = false;

function watchTrayHost(): void {
  const shell = desktopWindows();
  if (watching || !shell?.trayHost) return;
  watching = true;
  // listening first, so a host that comes while the question is on its way is not missed
  void listen<unknown>(TRAY_HOST_EVENT, (hosted) => (offered.value = hosted !== true)).then(() =>
    shell.trayHost?.().then((hosted) => (offered.value = !hosted), () => {}),
  );
}

export function MiniPlayerButton() {
  watchTrayHost();
  if (!offered.value) return null;
  return (
    <IconButton label="Mini player" onClick={() => void desktopWindows()?.showMiniPlayer?.()}>
      <PictureInPicture2 size={18} aria-hidden="true" />
    </IconButton>
  );
}
