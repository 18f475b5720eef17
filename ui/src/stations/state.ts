import { computed, signal, type ReadonlySignal } from '@preact/signals';
import type { StateInputs } from '../core/context';
import { KEYS, parseStoredJson, readText } from '../state/storage';
import { builtinStations } from './builtin';
import { currentStationOf, onlyFavoritesChanged, readCatalogue } from './catalogueStore';
import { genreOptions, regionOptions, shareNameOrder, sortStations, stationFilter } from './search';
import type { RadioEntry, SortOrder } from './types';

export const DEFAULT_SELECTED = 'sds-rs';

/** The catalogue (from its own storage), the current station and the list's search and order. */
export function stationsState({ store, apiBase, catalogueStorage, view }: StateInputs) {
  const stored = parseStoredJson(catalogueStorage.text, null);
  const catalogue = signal<RadioEntry[]>(readCatalogue(stored, builtinStations(apiBase), catalogueStorage.favorites));
  const selectedId = signal<string>(readText(KEYS.selected, store) ?? DEFAULT_SELECTED);
  const search = signal('');
  const regionFilter = signal('');
  const genreFilter = signal('');
  const sort = signal<SortOrder>('name');

  const favoritesOnly = computed(() => view.value === 'favorites');
  // Sorting is the costly part and depends only on the catalogue and the order, so a keystroke
  // in the search box only filters the sorted list. A favourite marked gives a new catalogue
  // with the same names: it keeps the name order of the one before.
  let sortedFrom: readonly RadioEntry[] | null = null;
  const sorted = computed(() => {
    const list = catalogue.value;
    if (sortedFrom !== null && sortedFrom !== list && onlyFavoritesChanged(sortedFrom, list)) shareNameOrder(sortedFrom, list);
    sortedFrom = list;
    return sortStations(list, sort.value);
  });
  const filter = stationFilter();
  const visible = computed(() =>
    filter(sorted.value, {
      favoritesOnly: favoritesOnly.value,
      search: search.value,
      region: regionFilter.value,
      genre: genreFilter.value,
    }),
  );
  const currentStation: ReadonlySignal<RadioEntry | null> = computed(() => currentStationOf(catalogue.value, selectedId.value));

  return {
    catalogue,
    catalogueStorage,
    selectedId,
    currentStation,
    search,
    regionFilter,
    genreFilter,
    sort,
    visible,
    regions: computed(() => regionOptions(catalogue.value)),
    genres: computed(() => genreOptions(catalogue.value)),
    favoriteCount: computed(() => catalogue.value.reduce((n, e) => (e.favorite === true ? n + 1 : n), 0)),
    /** true only in the first frame drawn at build time: the grid holds placeholders */
    awaitingCatalogue: signal(false),
    addStationOpen: signal(false),
    syncing: signal(false),
  };
}

type StationsState = ReturnType<typeof stationsState>;
declare module '../core/context' {
  interface AppState extends StationsState {}
  interface AppContext {
    toggleFavorite(id: string): void;
    addStation(entry: RadioEntry): void;
    syncDirectory(automatic?: boolean): Promise<void>;
  }
}
