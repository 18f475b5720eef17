import { hydrate, render } from 'preact';
import './styles/global.css';
import { initTheme } from './theme/theme';
import { windowLabel } from './shell/bridge';
import { App } from './app/App';
import { MiniPlayer } from './mini/MiniPlayer';
import { openCatalogueStorage } from './state/catalogueStorage';
import { defaultStore } from './state/storage';

// Start-up phases as user timing marks: the inspector's timeline shows them, and the desktop
// benchmark reads them to tell where the time before the first painted page goes.
const mark = (phase: string) => performance.mark(`ondalume:${phase}`);
mark('script');

// The theme comes first so nothing is ever shown in the wrong colours.
initTheme();
// Segoe UI exists on Windows only: elsewhere the page keeps to the desktop's sans-serif face.
if (navigator.userAgent.includes('Windows')) document.documentElement.dataset.faces = 'windows';

const root = document.getElementById('app');
if (root) {
  if (windowLabel() === 'mini') {
    root.textContent = '';
    render(<MiniPlayer />, root);
  } else {
    const audio = document.createElement('audio');
    audio.id = 'live-audio';
    audio.preload = 'none';
    audio.hidden = true;
    document.body.appendChild(audio);
    // The frame drawn at build time is on screen already; the catalogue is read from IndexedDB
    // before the cards replace its placeholders, so the list is never shown empty. Without that
    // frame (the development server) the page draws from scratch.
    const drawn = root.firstElementChild !== null;
    void openCatalogueStorage(defaultStore()).then((catalogue) => {
      mark('catalogue');
      (drawn ? hydrate : render)(<App audio={audio} catalogue={catalogue} />, root);
      mark('rendered');
      requestAnimationFrame(() => mark('first-frame'));
    });
  }
}
