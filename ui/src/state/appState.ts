import { computed, signal, type ReadonlySignal, type Signal } from '@preact/signals';
import { readSchedules } from '../schedules/storedSchedules';
import { serviceConfig } from '../shell/bridge';
import { builtinStations } from '../stations/builtin';
import { filterStations, genreOptions, regionOptions, sortStations } from '../stations/search';
import type { RadioEntry, SortOrder } from '../stations/types';
import { loadTheme, type ThemeSettings } from '../theme/theme';
import { currentStationOf, readCatalogue } from './catalogueStore';
import { textCatalogueStorage, type CatalogueStorage } from './catalogueStorage';
import { normalizeSettings, type AppSettings } from './settings';
import { KEYS, parseStoredJson, readStoredJson, readText, type TextStore } from './storage';
import type {
  ContactSeed,
  CoverTable,
  Notice,
  RecordingPlayback,
  RecordingStatus,
  ScheduleEntry,
  StoredRanking,
  UpdateState,
  ViewId,
} from './types';

export const DEFAULT_SELECTED = 'sds-rs';
export const DEFAULT_VOLUME = 0.72;
export const LIVE_NOW = 'Ao vivo agora';

/**
 * The main window's state holder. One instance per document; tests build their own. The
 * catalogue comes from its own storage (IndexedDB in the page), the rest from `store`.
 */
export function createAppState(
  store: TextStore | undefined,
  now = Date.now(),
  apiBase = serviceConfig().api,
  catalogueStorage: CatalogueStorage = textCatalogueStorage(store),
) {
  const catalogue = signal<RadioEntry[]>(readCatalogue(parseStoredJson(catalogueStorage.text, null), builtinStations(apiBase)));
  const schedules = signal<ScheduleEntry[]>(readSchedules(readStoredJson<unknown>(KEYS.schedules, [], store)));
  const storedRanking = readStoredJson<unknown>(KEYS.topSongs, null, store);
  const storedCovers = readStoredJson<unknown>(KEYS.topSongCovers, {}, store);
  const selectedId = signal<string>(readText(KEYS.selected, store) ?? DEFAULT_SELECTED);

  const view = signal<ViewId>('radios');
  const search = signal('');
  const regionFilter = signal('');
  const genreFilter = signal('');
  const sort = signal<SortOrder>('name');

  const favoritesOnly = computed(() => view.value === 'favorites');
  // Sorting is the costly part and depends only on the catalogue and the order, so a keystroke
  // in the search box only filters the sorted list.
  const sorted = computed(() => sortStations(catalogue.value, sort.value));
  const visible = computed(() =>
    filterStations(sorted.value, {
      favoritesOnly: favoritesOnly.value,
      search: search.value,
      region: regionFilter.value,
      genre: genreFilter.value,
    }),
  );
  const regions = computed(() => regionOptions(catalogue.value));
  const genres = computed(() => genreOptions(catalogue.value));
  const favoriteCount = computed(() => catalogue.value.reduce((n, e) => (e.favorite === true ? n + 1 : n), 0));
  const currentStation: ReadonlySignal<RadioEntry | null> = computed(() =>
    currentStationOf(catalogue.value, selectedId.value),
  );

  return {
    catalogue,
    catalogueStorage,
    schedules,
    selectedId,
    currentStation,
    view,
    search,
    regionFilter,
    genreFilter,
    sort,
    visible,
    regions,
    genres,
    favoriteCount,
    enabledScheduleCount: computed(() => schedules.value.filter((s) => s.enabled).length),

    live: {
      playing: signal(false),
      loading: signal(false),
      unavailable: signal(false),
      volume: signal(DEFAULT_VOLUME),
      lastAudibleVolume: signal(DEFAULT_VOLUME),
      status: signal(LIVE_NOW),
    },

    recording: signal<RecordingStatus>({ active: false, startedAt: null, filePath: null, radioName: null, scheduled: false }),
    recordings: signal<unknown[]>([]),
    ranking: signal<StoredRanking | null>(
      storedRanking && typeof storedRanking === 'object' && !Array.isArray(storedRanking) ? (storedRanking as StoredRanking) : null,
    ),
    covers: signal<CoverTable>(
      storedCovers && typeof storedCovers === 'object' && !Array.isArray(storedCovers) ? (storedCovers as CoverTable) : {},
    ),
    rankingLoading: signal(false),
    playback: signal<RecordingPlayback>({ path: null, playing: false, loading: false, currentTime: 0, duration: 0 }),
    playbackVolume: signal(0.8),
    editing: signal<unknown>(null),
    activeSchedule: signal<unknown>(null),
    clock: signal(now),
    addStationOpen: signal(false),
    scheduleFormOpen: signal(false),
    contactSeed: signal<ContactSeed>({ kind: 'suggestion' }),
    notice: signal<Notice | null>(null),
    syncing: signal(false),
    updateChecking: signal(false),
    update: signal<UpdateState>({ phase: 'hidden' }),
    settings: signal<AppSettings>(normalizeSettings(readStoredJson<unknown>(KEYS.settings, null, store))),
    theme: signal<ThemeSettings>(loadTheme(store)),
  };
}

export type AppState = ReturnType<typeof createAppState>;
export type { Signal };
