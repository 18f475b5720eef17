// Every local storage key the UI uses. Only the main window writes; the mini window reads the
// theme alone. Values are compact JSON except the selected id and the dial band (plain text).

export const KEYS = {
  radios: 'ondalume.radios.v1',
  /** in the catalogue's own store: favourite ids marked since the catalogue was last written */
  favorites: 'ondalume.favorites.v1',
  radiosLastSync: 'ondalume.radios-last-sync.v1',
  selected: 'ondalume.selected',
  settings: 'ondalume.settings.v1',
  schedules: 'ondalume.schedules.v1',
  topSongs: 'ondalume.top-songs.v1',
  topSongCovers: 'ondalume.top-song-covers.v2',
  theme: 'ondalume.theme.v1',
  statistics: 'ondalume.anonymous-statistics.v1',
  dialBand: 'ondalume.dial-band.v1',
  dialLocation: 'ondalume.dial-location.v1',
} as const;

export const THEME_CHANGE_EVENT = 'ondalume-theme-change';

/** The part of Web Storage we use; tests pass a Map-backed stand-in. */
export interface TextStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export function defaultStore(): TextStore | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined; // storage disabled by the browser
  }
}

export function readText(key: string, store = defaultStore()): string | null {
  try {
    return store ? store.getItem(key) : null;
  } catch {
    return null;
  }
}

/**
 * Parsed JSON under `key`, as it stands (its shape is the caller's business), or the
 * fallback when nothing, an empty text or unparsable text is stored. Never throws.
 */
export function readStoredJson<T>(key: string, fallback: T, store = defaultStore()): T {
  return parseStoredJson(readText(key, store), fallback);
}

/** The same reading for a stored text held elsewhere (the catalogue's). */
export function parseStoredJson<T>(raw: string | null, fallback: T): T {
  if (raw === null || raw === '') return fallback;
  try {
    return JSON.parse(raw) as T;
  } catch {
    return fallback;
  }
}

/**
 * Writes are best effort: a full or disabled storage must not break the UI; the in-memory state
 * stays authoritative. Returns whether the value was stored.
 */
export function writeText(key: string, value: string, store = defaultStore()): boolean {
  try {
    if (!store) return false;
    store.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function writeJson(key: string, value: unknown, store = defaultStore()): boolean {
  return writeText(key, JSON.stringify(value), store);
}

export function removeKey(key: string, store = defaultStore()): void {
  try {
    store?.removeItem(key);
  } catch {
    /* nothing to do */
  }
}

export class MemoryStore implements TextStore {
  readonly map = new Map<string, string>();
  getItem(key: string): string | null {
    return this.map.has(key) ? (this.map.get(key) as string) : null;
  }
  setItem(key: string, value: string): void {
    this.map.set(key, String(value));
  }
  removeItem(key: string): void {
    this.map.delete(key);
  }
}
