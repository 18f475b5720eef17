import { effect } from '@preact/signals';
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { Suspense } from 'preact/compat';
import { NoticeView } from '../notices/NoticeView';
import { PlayerBar } from './PlayerBar';
import { RecordingModals } from './RecordingModals';
import { startPersistence } from './persistence';
import type { CatalogueStorage } from '../state/catalogueStorage';
import { defaultStore } from '../state/storage';
import { AddStationForm } from '../stations/AddStationForm';
import type { AppContext } from '../core/context';
import { createAppContext } from './context';
import { STARTUP_TASKS, VIEWS } from './registry';
import { THEME_CHANGE_EVENT } from '../state/storage';
import type { ThemeSettings } from '../theme/theme';
import type { LiveAudio } from '../player/livePlayer';
import { Sidebar } from './Sidebar';
import { UpdateDialog } from '../update/UpdateDialog';
import './App.css';

export const CLOCK_MS = 1000;

const UNREAD_CATALOGUE: CatalogueStorage = { text: '[]', write() {}, saved: () => Promise.resolve(false) };

function Content({ app }: { app: AppContext }) {
  const view = VIEWS.find((v) => v.id === app.state.view.value) ?? VIEWS[0];
  const View = view.component;
  const scroller = useRef<HTMLElement>(null);
  // each view opens at its top
  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
  }, [view.id]);
  return (
    <main class="content" data-scroller ref={scroller}>
      <div class="content-inner" style={view.maxWidth ? { maxWidth: `${view.maxWidth}px` } : undefined} data-view={view.id}>
        <Suspense fallback={null}>
          <View />
        </Suspense>
      </div>
    </main>
  );
}

function Modals({ app }: { app: AppContext }) {
  const s = app.state;
  return s.addStationOpen.value ? (
    <AddStationForm onClose={() => (s.addStationOpen.value = false)} onAdd={(entry) => app.addStation(entry)} />
  ) : null;
}

export interface AppProps {
  audio: LiveAudio;
  /** null while the catalogue is not read yet: the first frame, drawn at build time */
  catalogue: CatalogueStorage | null;
}

export function App({ audio, catalogue }: AppProps) {
  const app = useMemo(() => {
    const ctx = createAppContext(defaultStore(), audio, catalogue ?? UNREAD_CATALOGUE);
    ctx.state.awaitingCatalogue.value = catalogue === null;
    for (const v of VIEWS) ctx.viewHooks.set(v.id, { enter: v.onEnter && (() => v.onEnter?.(ctx)), leave: v.onLeave && (() => v.onLeave?.(ctx)) });
    return ctx;
  }, []);

  useEffect(() => {
    const s = app.state;
    const stopPersistence = startPersistence(s, app.store);
    const clock = setInterval(() => (s.clock.value = Date.now()), CLOCK_MS);
    const onTheme = (e: Event) => (s.theme.value = (e as CustomEvent<ThemeSettings>).detail);
    window.addEventListener(THEME_CHANGE_EVENT, onTheme);
    const cleanups = STARTUP_TASKS.map((task) => task(app));
    // the live element follows the volume whatever changed it
    const stopVolume = effect(() => {
      audio.volume = s.live.volume.value;
    });
    return () => {
      stopPersistence();
      clearInterval(clock);
      window.removeEventListener(THEME_CHANGE_EVENT, onTheme);
      cleanups.forEach((c) => c?.());
      stopVolume();
      app.player.dispose();
      app.notices.dispose();
    };
  }, [app]);

  return (
    <div class="app-frame">
      <Sidebar />
      <Content app={app} />
      <PlayerBar />
      <Modals app={app} />
      <RecordingModals />
      <NoticeView />
      <UpdateDialog />
    </div>
  );
}
