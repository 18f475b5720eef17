// Merges the product directory's answer in a worker. Where no worker can be started or loaded
// the page merges it itself, as it did before.
import { DirectoryError } from './directory';
import { SLICE, mergeAnswer, type MergedAnswer, type MergeReply, type MergeRequest } from './directoryAnswer';
import type { RadioEntry } from './types';

export type WorkerMaker = () => Worker;

const makeWorker: WorkerMaker = () => new Worker(new URL('./directoryWorker.ts', import.meta.url), { type: 'module' });

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

export function mergeOffPage(body: Uint8Array, current: readonly RadioEntry[], start: WorkerMaker = makeWorker): Promise<MergedAnswer> {
  const onThePage = () => mergeAnswer(body, current);
  let worker: Worker;
  try {
    worker = start();
  } catch {
    return Promise.resolve().then(onThePage);
  }
  return new Promise((resolve, reject) => {
    let catalogue: RadioEntry[] = [];
    let failed = false;
    worker.onmessage = (e: MessageEvent<MergeReply>) => {
      const reply = e.data;
      if ('entries' in reply) {
        catalogue = catalogue.concat(reply.entries);
        return;
      }
      worker.terminate();
      if ('error' in reply) reject(new DirectoryError(reply.error));
      else resolve({ catalogue, count: reply.count, order: reply.order });
    };
    // The body is sent as a copy (not transferred): a worker that cannot load leaves it here.
    worker.onerror = () => {
      failed = true;
      worker.terminate();
      Promise.resolve().then(onThePage).then(resolve, reject);
    };
    void (async () => {
      for (let at = 0; at < current.length && !failed; at += SLICE) {
        worker.postMessage({ entries: current.slice(at, at + SLICE) } satisfies MergeRequest);
        await nextTask();
      }
      if (!failed) worker.postMessage({ body } satisfies MergeRequest);
    })();
  });
}
