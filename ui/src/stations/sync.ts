import type { AppState } from '../state/appState';
import { KEYS, refusedWrites, writeText, type TextStore } from '../state/storage';
import type { NoticeKind } from '../state/types';
import { DIRECTORY_PATH, countEnabled, directoryItems, mergeDirectory } from './directory';

export const SYNC_FAILED = 'Não foi possível atualizar agora. Mantive sua lista local intacta.';
export const AUTO_SYNC_DELAY_MS = 650;

export function syncSuccessText(count: number, automatic: boolean): string {
  return automatic
    ? `${count} rádios sincronizadas automaticamente.`
    : `Lista atualizada: ${count} rádios do Ondalume.`;
}

export interface SyncDeps {
  site: string;
  fetch: typeof fetch;
  store: TextStore | undefined;
  notify(text: string, kind: NoticeKind): void;
  now?: () => number;
}

/** Fetches the station directory and merges it into the catalogue as it stands on arrival. */
export async function syncDirectory(s: AppState, deps: SyncDeps, automatic = false): Promise<void> {
  s.syncing.value = true;
  try {
    const res = await deps.fetch(`${deps.site}${DIRECTORY_PATH}`);
    if (!res.ok) throw new Error(`HTTP ${res.status}`);
    const items = directoryItems(await res.json());
    // Read the catalogue only now: favourites and stations added during the request survive.
    s.catalogue.value = mergeDirectory(s.catalogue.value, items);
    const count = countEnabled(items);
    // The catalogue is written back as soon as it changes. When the storage refused it (a
    // directory too large for the storage quota), the sync is not recorded, so the next start
    // syncs again instead of showing the old stored list for a day.
    if (!refusedWrites.has(KEYS.radios)) writeText(KEYS.radiosLastSync, String((deps.now ?? Date.now)()), deps.store);
    deps.notify(syncSuccessText(count, automatic), 'success');
  } catch {
    deps.notify(SYNC_FAILED, 'warning');
  } finally {
    s.syncing.value = false;
  }
}
