import { createAppState, type AppState } from '../state/appState';
import type { CatalogueStorage } from '../state/catalogueStorage';
import type { TextStore } from '../state/storage';
import { createNotifier, type Notifier } from '../notices/notices';
import { LivePlayer, type LiveAudio } from '../player/livePlayer';
import { playerHooks } from '../player/hooks';
import { resolveStream } from '../player/resolveStream';
import { config, invoke, isDesktopShell } from '../shell/bridge';
import type { ViewId } from '../state/types';
import type { RadioEntry } from '../stations/types';
import { syncDirectory } from '../stations/sync';

/** Everything the main window's components share: the state, the notices and the player. */
export interface AppContext {
  state: AppState;
  store: TextStore | undefined;
  notices: Notifier;
  player: LivePlayer;
  navigate(view: ViewId): void;
  toggleFavorite(id: string): void;
  addStation(entry: RadioEntry): void;
  syncDirectory(automatic?: boolean): Promise<void>;
  /** Per-view reactions to entering and leaving, registered by the features. */
  viewHooks: Map<ViewId, { enter?(): void; leave?(): void }>;
}

let instance: AppContext | null = null;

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
  instance = ctx;
  return ctx;
}

export function useApp(): AppContext {
  if (!instance) throw new Error('the main window context is not built yet');
  return instance;
}
