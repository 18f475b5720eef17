// The main window's first frame, drawn at build time into index.html so the window shows the
// sidebar, the header, the grid's places and the player bar before any script has run. It holds
// no user data: the catalogue is unread (placeholders), nothing is stored, no shell is there.
// The bundle later hydrates it with the real state.
import { renderToString } from 'preact-render-to-string';
import { drawIconsAsText } from '../icons';
import { KEYS } from '../state/storage';
import { DARK_QUERY, DEFAULT_THEME, PALETTES } from '../theme/theme';
import { App } from './App';
import type { LiveAudio } from '../player/livePlayer';

/** Never played: the first frame only needs the player's state, not its element. */
const SILENT: LiveAudio = { src: '', volume: 1, pause() {}, load() {}, play: () => Promise.resolve(), removeAttribute() {} };

/**
 * The icons carry their size as style too: WebKit counts a picture towards a "visually
 * non-empty" page only when its style gives it a fixed size (size attributes do not count), and
 * until the page counts as such its painted frame waits for a later layout to reach the screen.
 * Without the icons counted, the frame stayed off screen until the bundle changed the page.
 */
export function firstFrameHtml(): string {
  drawIconsAsText(renderToString);
  return renderToString(<App audio={SILENT} catalogue={null} />).replace(
    /<svg width="(\d+)" height="(\d+)"/g,
    '<svg width="$1" height="$2" style="width:$1px;height:$2px"',
  );
}

/**
 * The head script (a classic script, so it runs before the document below it is parsed and
 * painted) that puts the stored theme on the document before its first paint, the way
 * theme.ts applies it later, and marks the mini window (same document), which hides the main
 * frame until its own script draws it. Anything unreadable keeps the default look.
 *
 * It also starts the bundle (the `data-app` address on its own tag) once the document has
 * loaded and its first frame is drawn. WebKit holds a page's first paint until it looks
 * "visually non-empty" (a few hundred characters of text, or pictures of known size) or its
 * load has completed, and the frame has too little text to count before its load: a module
 * script in the document, or a preload of it, keeps the load open until it is fetched, so the
 * frame waited for the bundle. And a bundle evaluated right at the load keeps the page busy
 * while that first frame should go to the screen, so it waits for the second animation frame
 * after the load, which WebKit runs once the first frame has gone to the compositor, and then
 * for a task queued from it. A hidden page gets no animation frames, so a timer starts the
 * bundle there all the same.
 */
export function headScript(): string {
  const palettes = JSON.stringify(PALETTES.map((p) => p.id));
  return `(function(){var d=document.documentElement,t={};try{t=JSON.parse(localStorage.getItem(${JSON.stringify(KEYS.theme)}))||{}}catch(e){}
var a=t.appearance,dark=a==='dark'||(a!=='light'&&typeof matchMedia==='function'&&matchMedia(${JSON.stringify(DARK_QUERY)}).matches);
d.setAttribute('data-appearance',dark?'dark':'light');
d.setAttribute('data-palette',${palettes}.indexOf(t.colorTheme)>=0?t.colorTheme:${JSON.stringify(DEFAULT_THEME.colorTheme)});
var s=window.__ONDALUME__;if(s?s.label==='mini':/[?&]mini=1(&|$)/.test(location.search))d.setAttribute('data-window','mini');
var app=document.currentScript&&document.currentScript.getAttribute('data-app');
if(app)window.addEventListener('load',function(){var run=function(){if(!app)return;var m=document.createElement('script');m.type='module';m.src=app;app=null;document.head.appendChild(m)};
requestAnimationFrame(function(){requestAnimationFrame(function(){setTimeout(run,0)})});setTimeout(run,250)})})();`;
}
