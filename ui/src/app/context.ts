import { provideApp, type AppContext } from '../core/context';
import { createAppState } from './appState';
import type { CatalogueStorage } from '../state/catalogueStorage';
import type { TextStore } from '../state/storage';
import { createNotifier } from '../notices/notices';
import { LivePlayer, type LiveAudio } from '../player/livePlayer';
import { playerHooks } from '../player/hooks';
import { resolveStream } from '../player/resolveStream';
import { config, invoke, isDesktopShell } from '../shell/bridge';
import { syncDirectory } from '../stations/sync';

/** Builds the main window's context: its state, the notices, the live player and the shared actions. */
export function createAppContext(store: TextStore | undefined, audio: LiveAudio, catalogueStorage: CatalogueStorage): AppContext {
  const state = createAppState(store, undefined, undefined, catalogueStorage);
  const notices = createNotifier(state.notice);
  const player = new LivePlayer(state, {
    audio,
    hooks: playerHooks,
    notify: notices.showNotice,
    readMetadata: isDesktopShell() ? (streamUrl) => invoke('get_metadata', { streamUrl }) : undefined,
    resolveStream: isDesktopShell() ? resolveStream : undefined,
  });
  const viewHooks: AppContext['viewHooks'] = new Map();
  const ctx: AppContext = {
    state,
    store,
    notices,
    player,
    viewHooks,
    navigate(view) {
      const from = state.view.value;
      if (from !== view) viewHooks.get(from)?.leave?.();
      viewHooks.get(view)?.enter?.();
      state.view.value = view;
    },
    toggleFavorite(id) {
      state.catalogue.value = state.catalogue.value.map((e) => (e.id === id ? { ...e, favorite: !e.favorite } : e));
    },
    addStation(entry) {
      state.catalogue.value = [...state.catalogue.value, entry];
      state.selectedId.value = entry.id;
      state.addStationOpen.value = false;
      notices.showNotice('Rádio adicionada à sua biblioteca.', 'success');
    },
    syncDirectory(automatic = false) {
      return syncDirectory(state, { endpoints: config, fetch: (...a) => fetch(...a), store, notify: notices.showNotice }, automatic);
    },
  };
  provideApp(ctx);
  return ctx;
}
