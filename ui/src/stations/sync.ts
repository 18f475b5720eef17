import type { AppState } from '../core/context';
import { KEYS, writeText, type TextStore } from '../state/storage';
import type { ServiceConfig } from '../shell/bridge';
import type { NoticeKind } from '../state/types';
import { matchBuiltins } from './builtinMatch';
import { DirectoryError, countEnabled, directoryItems, mergeDirectory } from './directory';
import {
  DIRECTORY_TIMEOUT_MS,
  MAX_DIRECTORY_BYTES,
  OPEN_STATIONS_PATH,
  openDirectoryServers,
  readFromServers,
  readJson,
} from './directoryFetch';
import { openDirectoryItems } from './openDirectory';
import type { RadioEntry } from './types';

export const SYNC_FAILED = 'Não foi possível atualizar agora. Mantive sua lista local intacta.';
export const AUTO_SYNC_DELAY_MS = 650;

export function syncSuccessText(count: number, automatic: boolean): string {
  return automatic
    ? `${count} rádios sincronizadas automaticamente.`
    : `Lista atualizada: ${count} rádios do Ondalume.`;
}

export type DirectoryEndpoints = Pick<ServiceConfig, 'directory' | 'radiobrowser' | 'radiobrowserServers'>;

export interface SyncDeps {
  endpoints: DirectoryEndpoints;
  fetch: typeof fetch;
  store: TextStore | undefined;
  notify(text: string, kind: NoticeKind): void;
  now?: () => number;
}

interface Answer {
  items: readonly unknown[];
  /** the number the notice gives */
  count: number;
  /** built-in stations the answer's items take over, by item id */
  adopt(current: readonly RadioEntry[]): Map<string, RadioEntry>;
}

const LIMITS = { maxBytes: MAX_DIRECTORY_BYTES, timeoutMs: DIRECTORY_TIMEOUT_MS };

/** The product's own directory, read as it always was. */
async function productDirectory(deps: SyncDeps): Promise<Answer> {
  const items = directoryItems(await readJson(deps.fetch, deps.endpoints.directory, LIMITS));
  return { items, count: countEnabled(items), adopt: () => new Map() };
}

/** Radio Browser's stations for Brazil, from the configured server or from its server list. */
async function openDirectory(deps: SyncDeps): Promise<Answer> {
  const { radiobrowser, radiobrowserServers } = deps.endpoints;
  const servers = radiobrowser !== '' ? [radiobrowser] : await openDirectoryServers(deps.fetch, radiobrowserServers);
  const items = openDirectoryItems(await readFromServers(deps.fetch, servers, OPEN_STATIONS_PATH, LIMITS));
  // Not one playable station for the whole country is a directory in trouble, not an answer.
  if (items.length === 0) throw new DirectoryError('no playable station');
  return { items, count: items.length, adopt: (current) => matchBuiltins(current, items) };
}

/**
 * Fetches the station directory and merges it into the catalogue as it stands on arrival. The
 * sync is recorded only once the new catalogue is stored, so a catalogue the storage refused
 * is fetched again at the next start.
 */
export async function syncDirectory(s: AppState, deps: SyncDeps, automatic = false): Promise<void> {
  s.syncing.value = true;
  try {
    const answer = deps.endpoints.directory !== '' ? await productDirectory(deps) : await openDirectory(deps);
    // Read the catalogue only now: favourites and stations added during the request survive.
    const current = s.catalogue.value;
    const adopted = answer.adopt(current);
    s.catalogue.value = mergeDirectory(current, answer.items, adopted);
    for (const [id, entry] of adopted) if (entry.id === s.selectedId.value) s.selectedId.value = id;
    if (await s.catalogueStorage.saved()) writeText(KEYS.radiosLastSync, String((deps.now ?? Date.now)()), deps.store);
    deps.notify(syncSuccessText(answer.count, automatic), 'success');
  } catch {
    deps.notify(SYNC_FAILED, 'warning');
  } finally {
    s.syncing.value = false;
  }
}
