import { matchBuiltins } from './builtinMatch';
import { countEnabled, DirectoryError, directoryItems, mergeDirectory } from './directory';
import {
  DIRECTORY_TIMEOUT_MS,
  MAX_DIRECTORY_BYTES,
  OPEN_STATIONS_PATH,
  openDirectoryServers,
  readFromServers,
  readJson,
} from './directoryFetch';
import { openDirectoryItems, type OpenDirectoryItem } from './openDirectory';
import { nameOrder } from './search';
import type { RadioEntry } from './types';
import type { ServiceConfig } from '../shell/bridge';

// A directory's answer fetched, read and merged into the catalogue. Pure apart from the fetch,
// so the worker and the page (where no worker can start) run the very same code: the answer
// is read once, and merged as often as the catalogue changes while the merge runs.

export type DirectoryEndpoints = Pick<ServiceConfig, 'directory' | 'radiobrowser' | 'radiobrowserServers'>;

/**
 * The answer read: the product directory's items as they came, or Radio Browser's stations
 * already mapped (the built-in stations are looked for among those). `count` is the number
 * the notice gives, the answer's playable items.
 */
export type LoadedDirectory = { open: false; items: unknown[]; count: number } | { open: true; items: OpenDirectoryItem[]; count: number };

export interface MergedAnswer {
  catalogue: RadioEntry[];
  count: number;
  /** indexes of `catalogue` in name order, so the page need not collate the names again */
  order: Uint32Array;
  /** [old id, new id] of the built-in stations an open-directory station took over */
  renamed: [string, string][];
}

const LIMITS = { maxBytes: MAX_DIRECTORY_BYTES, timeoutMs: DIRECTORY_TIMEOUT_MS };

/** The product's own directory where one is configured, else Radio Browser's stations for Brazil. */
export async function loadDirectory(fetchFn: typeof fetch, endpoints: DirectoryEndpoints): Promise<LoadedDirectory> {
  if (endpoints.directory !== '') {
    const items = directoryItems(await readJson(fetchFn, endpoints.directory, LIMITS));
    return { items, count: countEnabled(items), open: false };
  }
  const { radiobrowser, radiobrowserServers } = endpoints;
  const servers = radiobrowser !== '' ? [radiobrowser] : await openDirectoryServers(fetchFn, radiobrowserServers);
  const items = openDirectoryItems(await readFromServers(fetchFn, servers, OPEN_STATIONS_PATH, LIMITS));
  // Not one playable station for the whole country is a directory in trouble, not an answer.
  if (items.length === 0) throw new DirectoryError('no playable station');
  return { items, count: items.length, open: true };
}

export function mergeLoaded(loaded: LoadedDirectory, current: readonly RadioEntry[]): MergedAnswer {
  const adopted = loaded.open ? matchBuiltins(current, loaded.items) : new Map<string, RadioEntry>();
  const catalogue = mergeDirectory(current, loaded.items, adopted);
  const renamed: [string, string][] = [...adopted].map(([id, entry]) => [entry.id, id]);
  return { catalogue, count: loaded.count, order: nameOrder(catalogue), renamed };
}

/** Entries in one message to or from the worker: copying a slice this size takes milliseconds. */
export const SLICE = 2000;

/**
 * To the worker: fetch and read the answer; then, each time, the catalogue in slices and
 * "merge"; at last "store" the catalogue merged last.
 */
export type JobRequest = { load: DirectoryEndpoints } | { entries: RadioEntry[] } | { merge: true } | { store: true };

/**
 * From the worker: "loaded", or after a merge the new catalogue in slices, each entry with its
 * search text (so the first keystroke after a sync need not build them), then the rest of the
 * answer; or the failure.
 */
export type JobReply =
  | { loaded: true }
  | { entries: RadioEntry[]; search: string[] }
  | { count: number; order: Uint32Array; renamed: [string, string][] }
  | { stored: boolean }
  | { error: string };
