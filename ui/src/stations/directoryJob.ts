// A directory sync's heavy part, off the page: a worker fetches and reads the answer, then
// merges it into the catalogue as often as asked. Where no worker can be started or loaded the
// page does the same itself, as it did before.
import { DirectoryError } from './directory';
import { SLICE, loadDirectory, mergeLoaded, type DirectoryEndpoints, type JobReply, type JobRequest, type MergedAnswer } from './directoryAnswer';
import { rememberHaystack } from './search';
import type { RadioEntry } from './types';

export interface DirectoryJob {
  /** The answer merged into `current`; may be called again with a catalogue changed since. */
  merge(current: readonly RadioEntry[]): Promise<MergedAnswer>;
  /** Stores the catalogue merged last, where the job can (a worker): whether it is stored. */
  store?(): Promise<boolean>;
  close(): void;
}

/** Starts a job: resolves once the answer is read, rejects when it cannot be. */
export type JobStarter = (endpoints: DirectoryEndpoints, fetchFn: typeof fetch) => Promise<DirectoryJob>;

export type WorkerMaker = () => Worker;

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

const makeWorker: WorkerMaker = () => new Worker(new URL('./directoryWorker.ts', import.meta.url), { type: 'module' });

export const jobOnThePage: JobStarter = async (endpoints, fetchFn) => {
  const loaded = await loadDirectory(fetchFn, endpoints);
  return { merge: (current) => Promise.resolve().then(() => mergeLoaded(loaded, current)), close() {} };
};

export function startDirectoryJob(endpoints: DirectoryEndpoints, fetchFn: typeof fetch, start: WorkerMaker = makeWorker): Promise<DirectoryJob> {
  let worker: Worker;
  try {
    worker = start();
  } catch {
    return jobOnThePage(endpoints, fetchFn);
  }
  // One request is out at a time; its replies go to `pending`.
  let pending: ((reply: JobReply) => void) | null = null;
  let failed: (() => void) | null = null;
  worker.onmessage = (e: MessageEvent<JobReply>) => pending?.(e.data);
  worker.onerror = () => failed?.();
  const send = (request: JobRequest) => worker.postMessage(request);

  const job: DirectoryJob = {
    merge(current) {
      return new Promise((resolve, reject) => {
        let catalogue: RadioEntry[] = [];
        failed = () => reject(new DirectoryError('the directory worker stopped'));
        pending = (reply) => {
          if ('entries' in reply) {
            reply.entries.forEach((entry, i) => rememberHaystack(entry, reply.search[i]));
            catalogue = catalogue.concat(reply.entries);
          } else if ('error' in reply) reject(new DirectoryError(reply.error));
          else if ('count' in reply) resolve({ catalogue, count: reply.count, order: reply.order, renamed: reply.renamed });
        };
        void (async () => {
          for (let at = 0; at < current.length; at += SLICE) {
            send({ entries: current.slice(at, at + SLICE) });
            await nextTask();
          }
          send({ merge: true });
        })();
      });
    },
    store() {
      return new Promise((resolve) => {
        failed = () => resolve(false);
        pending = (reply) => resolve('stored' in reply && reply.stored);
        send({ store: true });
      });
    },
    close: () => worker.terminate(),
  };

  return new Promise((resolve, reject) => {
    // A worker that cannot load leaves the whole job to the page.
    failed = () => {
      worker.terminate();
      jobOnThePage(endpoints, fetchFn).then(resolve, reject);
    };
    pending = (reply) => {
      if ('error' in reply) {
        worker.terminate();
        reject(new DirectoryError(reply.error));
      } else if ('loaded' in reply) resolve(job);
    };
    const { directory, radiobrowser, radiobrowserServers } = endpoints; // the addresses alone go over
    send({ load: { directory, radiobrowser, radiobrowserServers } });
  });
}
