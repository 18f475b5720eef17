import { KEYS, removeKey, writeText, type TextStore } from './storage';

// Where the station catalogue is kept. Local storage holds about 5 MB per origin, less than a
// directory of 10,000 stations, so the catalogue lives in IndexedDB, under the same key and in
// the same compact JSON text as before. A catalogue found in local storage (an older version's)
// moves over at start and leaves local storage. Where IndexedDB cannot be opened the catalogue
// stays in local storage, as it always was.
//
// A favourite marked or unmarked changes one field of one entry: rather than write the whole
// catalogue again, the favourite ids are stored on their own beside it. Every whole write
// removes them in the same transaction, so they always belong to the catalogue stored, and a
// catalogue without them (an older version's) keeps the marks its entries carry.

export interface CatalogueStorage {
  /** The stored catalogue's text as this start found it, or null when there is none. */
  readonly text: string | null;
  /** The favourite ids stored beside it, which replace its entries' marks; null when none. */
  readonly favorites?: readonly string[] | null;
  /** Stores the whole catalogue; writes land in the order they were made. */
  write(text: string): void;
  /**
   * Where the store keeps favourites on their own: stores the favourite ids alone, unless the
   * write before failed (the catalogue stored is then an older one): then `text` whole.
   */
  readonly writeFavorites?: (ids: readonly string[], text: () => string) => void;
  /** Whether the latest write is stored, once it has landed. */
  saved(): Promise<boolean>;
  /**
   * Where the store can be reached from a worker (IndexedDB): a write made there, started by
   * `write` in its turn, once the writes before it have landed. Should it fail, `text` is
   * written from here instead.
   */
  readonly writtenElsewhere?: (write: () => Promise<boolean>, text: () => string) => void;
}

export const CATALOGUE_DB = 'ondalume';
const DB_VERSION = 1;
const OBJECT_STORE = 'catalogue';

/** The catalogue under its key in a text store (local storage; a stand-in in tests). */
export function textCatalogueStorage(store: TextStore | undefined): CatalogueStorage {
  let last = true;
  let text: string | null = null;
  try {
    text = store ? store.getItem(KEYS.radios) : null;
  } catch {
    /* storage disabled: nothing stored */
  }
  return {
    text,
    write(value) {
      last = writeText(KEYS.radios, value, store);
    },
    saved: () => Promise.resolve(last),
  };
}

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB request failed'));
  });
}

function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  const request = factory.open(CATALOGUE_DB, DB_VERSION);
  request.onupgradeneeded = () => request.result.createObjectStore(OBJECT_STORE);
  return requestResult(request);
}

/** One write transaction: whether it landed. */
function change(db: IDBDatabase, writes: (store: IDBObjectStore) => void): Promise<boolean> {
  return new Promise((resolve) => {
    try {
      const tx = db.transaction(OBJECT_STORE, 'readwrite');
      writes(tx.objectStore(OBJECT_STORE));
      tx.oncomplete = () => resolve(true);
      tx.onerror = tx.onabort = () => resolve(false);
    } catch {
      resolve(false); // the connection was closed under us (the database is being deleted)
    }
  });
}

/** The whole catalogue, the favourites stored apart going with the catalogue they belonged to. */
function put(db: IDBDatabase, text: string): Promise<boolean> {
  return change(db, (store) => {
    store.put(text, KEYS.radios);
    store.delete(KEYS.favorites);
  });
}

function putFavorites(db: IDBDatabase, ids: readonly string[]): Promise<boolean> {
  return change(db, (store) => store.put([...ids], KEYS.favorites));
}

function textList(value: unknown): string[] | null {
  return Array.isArray(value) && value.every((id) => typeof id === 'string') ? value : null;
}

async function read(db: IDBDatabase): Promise<{ text: string | null; favorites: string[] | null }> {
  const store = db.transaction(OBJECT_STORE, 'readonly').objectStore(OBJECT_STORE);
  const [text, favorites] = await Promise.all([requestResult<unknown>(store.get(KEYS.radios)), requestResult<unknown>(store.get(KEYS.favorites))]);
  return { text: typeof text === 'string' ? text : null, favorites: textList(favorites) };
}

/**
 * The catalogue storage of this start: IndexedDB with the old local storage catalogue moved
 * in, or local storage itself when IndexedDB is not available.
 */
export async function openCatalogueStorage(local: TextStore | undefined, factory = globalThis.indexedDB): Promise<CatalogueStorage> {
  let db: IDBDatabase;
  let stored: Awaited<ReturnType<typeof read>>;
  try {
    db = await openDatabase(factory);
    stored = await read(db);
  } catch {
    return textCatalogueStorage(local);
  }
  // Another page deleting the database (a reset) must not wait for this one to close.
  db.onversionchange = () => db.close();
  // This version never leaves a catalogue in local storage, so one found there is newer than
  // ours (an older version ran since, or IndexedDB was unavailable last time): it moves in.
  const legacy = textCatalogueStorage(local).text;
  if (legacy !== null) {
    if (!(await put(db, legacy))) {
      db.close();
      return textCatalogueStorage(local);
    }
    stored = { text: legacy, favorites: null };
    removeKey(KEYS.radios, local);
  }
  // Writes start in turn, each once the one before has landed: a worker's write and the page's
  // go through different connections, which IndexedDB does not order.
  let last = Promise.resolve(true);
  return {
    ...stored,
    write(value) {
      last = last.then(() => put(db, value));
    },
    writeFavorites(ids, text) {
      last = last.then((landed) => (landed ? putFavorites(db, ids) : put(db, text())));
    },
    saved: () => last,
    writtenElsewhere(write, fallback) {
      last = last.then(write).then((stored) => stored || put(db, fallback()));
    },
  };
}

/** Stores the catalogue's text from wherever IndexedDB can be reached (the directory worker). */
export async function storeCatalogueText(text: string, factory = globalThis.indexedDB): Promise<boolean> {
  let db: IDBDatabase;
  try {
    db = await openDatabase(factory);
  } catch {
    return false;
  }
  db.onversionchange = () => db.close();
  try {
    return await put(db, text);
  } finally {
    db.close();
  }
}
