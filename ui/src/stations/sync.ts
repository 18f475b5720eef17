import type { AppState } from '../core/context';
import { KEYS, writeText, type TextStore } from '../state/storage';
import type { ServiceConfig } from '../shell/bridge';
import type { NoticeKind } from '../state/types';
import { matchBuiltins } from './builtinMatch';
import { DirectoryError, mergeDirectory } from './directory';
import {
  DIRECTORY_TIMEOUT_MS,
  MAX_DIRECTORY_BYTES,
  OPEN_STATIONS_PATH,
  openDirectoryServers,
  readBody,
  readFromServers,
} from './directoryFetch';
import { mergeOffPage } from './mergeOffPage';
import { openDirectoryItems } from './openDirectory';
import { rememberNameOrder } from './search';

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
  /** merges the product directory's answer; off the page unless a test says otherwise */
  merge?: typeof mergeOffPage;
}

const LIMITS = { maxBytes: MAX_DIRECTORY_BYTES, timeoutMs: DIRECTORY_TIMEOUT_MS };

/**
 * The product's own directory, merged off the page into the catalogue as it stands on arrival.
 * Should the catalogue change during the merge (a favourite marked, a station added), the
 * answer is merged again into the changed one, so nothing the user did meanwhile is lost.
 */
async function syncProductDirectory(s: AppState, deps: SyncDeps): Promise<number> {
  const body = await readBody(deps.fetch, deps.endpoints.directory, LIMITS);
  for (;;) {
    const current = s.catalogue.value;
    const merged = await (deps.merge ?? mergeOffPage)(body, current);
    if (s.catalogue.value !== current) continue;
    rememberNameOrder(merged.catalogue, merged.order);
    s.catalogue.value = merged.catalogue;
    return merged.count;
  }
}

/** Radio Browser's stations for Brazil, from the configured server or from its server list. */
async function syncOpenDirectory(s: AppState, deps: SyncDeps): Promise<number> {
  const { radiobrowser, radiobrowserServers } = deps.endpoints;
  const servers = radiobrowser !== '' ? [radiobrowser] : await openDirectoryServers(deps.fetch, radiobrowserServers);
  const items = openDirectoryItems(await readFromServers(deps.fetch, servers, OPEN_STATIONS_PATH, LIMITS));
  // Not one playable station for the whole country is a directory in trouble, not an answer.
  if (items.length === 0) throw new DirectoryError('no playable station');
  // Read the catalogue only now: favourites and stations added during the request survive.
  const current = s.catalogue.value;
  const adopted = matchBuiltins(current, items);
  s.catalogue.value = mergeDirectory(current, items, adopted);
  for (const [id, entry] of adopted) if (entry.id === s.selectedId.value) s.selectedId.value = id;
  return items.length;
}

/**
 * Fetches the station directory and merges it into the catalogue. The sync is recorded only
 * once the new catalogue is stored, so a catalogue the storage refused is fetched again at the
 * next start.
 */
export async function syncDirectory(s: AppState, deps: SyncDeps, automatic = false): Promise<void> {
  s.syncing.value = true;
  try {
    const count = deps.endpoints.directory !== '' ? await syncProductDirectory(s, deps) : await syncOpenDirectory(s, deps);
    if (await s.catalogueStorage.saved()) writeText(KEYS.radiosLastSync, String((deps.now ?? Date.now)()), deps.store);
    deps.notify(syncSuccessText(count, automatic), 'success');
  } catch {
    deps.notify(SYNC_FAILED, 'warning');
  } finally {
    s.syncing.value = false;
  }
}
