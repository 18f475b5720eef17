import type { AppState } from '../core/context';
import { KEYS, writeText, type TextStore } from '../state/storage';
import type { NoticeKind } from '../state/types';
import type { DirectoryEndpoints } from './directoryAnswer';
import { markWrittenElsewhere } from './catalogueStore';
import { startDirectoryJob, type DirectoryJob, type JobStarter } from './directoryJob';
import { rememberNameOrder } from './search';
import type { RadioEntry } from './types';

export const SYNC_FAILED = 'Não foi possível atualizar agora. Mantive sua lista local intacta.';
export const AUTO_SYNC_DELAY_MS = 650;

export function syncSuccessText(count: number, automatic: boolean): string {
  return automatic
    ? `${count} rádios sincronizadas automaticamente.`
    : `Lista atualizada: ${count} rádios do Ondalume.`;
}

export interface SyncDeps {
  endpoints: DirectoryEndpoints;
  fetch: typeof fetch;
  store: TextStore | undefined;
  notify(text: string, kind: NoticeKind): void;
  now?: () => number;
  /** fetches, reads and merges the answer; off the page unless a test says otherwise */
  startJob?: JobStarter;
}

/**
 * Where it can, the job stores the new catalogue it holds, so the page need not serialise it.
 * Whether it does.
 */
function storeFromJob(s: AppState, job: DirectoryJob, catalogue: readonly RadioEntry[]): boolean {
  const store = job.store;
  if (!store || !s.catalogueStorage.writtenElsewhere) return false;
  s.catalogueStorage.writtenElsewhere(() => store.call(job), () => JSON.stringify(catalogue));
  markWrittenElsewhere(catalogue);
  return true;
}

/**
 * The directory's answer merged into the catalogue as it stands once the merge is done. Should
 * the catalogue change during the merge (a favourite marked, a station added), the answer is
 * merged again into the changed one, so nothing the user did meanwhile is lost.
 */
async function mergeDirectoryAnswer(s: AppState, deps: SyncDeps): Promise<number> {
  const job = await (deps.startJob ?? startDirectoryJob)(deps.endpoints, deps.fetch);
  let storing = false;
  try {
    for (;;) {
      const current = s.catalogue.value;
      const merged = await job.merge(current);
      if (s.catalogue.value !== current) continue;
      storing = storeFromJob(s, job, merged.catalogue);
      rememberNameOrder(merged.catalogue, merged.order);
      s.catalogue.value = merged.catalogue;
      for (const [from, to] of merged.renamed) if (s.selectedId.value === from) s.selectedId.value = to;
      return merged.count;
    }
  } finally {
    // the job's store starts once the writes before it have landed: the job lives until then
    if (storing) void s.catalogueStorage.saved().finally(() => job.close());
    else job.close();
  }
}

/**
 * Fetches the station directory and merges it into the catalogue. The sync is recorded only
 * once the new catalogue is stored, so a catalogue the storage refused is fetched again at the
 * next start.
 */
export async function syncDirectory(s: AppState, deps: SyncDeps, automatic = false): Promise<void> {
  s.syncing.value = true;
  try {
    const count = await mergeDirectoryAnswer(s, deps);
    if (await s.catalogueStorage.saved()) writeText(KEYS.radiosLastSync, String((deps.now ?? Date.now)()), deps.store);
    deps.notify(syncSuccessText(count, automatic), 'success');
  } catch {
    deps.notify(SYNC_FAILED, 'warning');
  } finally {
    s.syncing.value = false;
  }
}
