// Merges the product directory's answer in a worker. Where no worker can be started or loaded
// the page merges it itself, as it did before.
import { DirectoryError } from './directory';
import { mergeAnswer, type MergedAnswer } from './directoryAnswer';
import type { MergeReply, MergeRequest } from './directoryWorker';
import type { RadioEntry } from './types';

export type WorkerMaker = () => Worker;

const makeWorker: WorkerMaker = () => new Worker(new URL('./directoryWorker.ts', import.meta.url), { type: 'module' });

export function mergeOffPage(body: Uint8Array, current: readonly RadioEntry[], start: WorkerMaker = makeWorker): Promise<MergedAnswer> {
  const onThePage = () => mergeAnswer(body, current);
  let worker: Worker;
  try {
    worker = start();
  } catch {
    return Promise.resolve().then(onThePage);
  }
  return new Promise((resolve, reject) => {
    worker.onmessage = (e: MessageEvent<MergeReply>) => {
      worker.terminate();
      if (e.data.ok) resolve(e.data.merged);
      else reject(new DirectoryError(e.data.error));
    };
    // The body is sent as a copy (not transferred): a worker that cannot load leaves it here.
    worker.onerror = () => {
      worker.terminate();
      Promise.resolve().then(onThePage).then(resolve, reject);
    };
    const request: MergeRequest = { body, current: current as RadioEntry[] };
    worker.postMessage(request);
  });
}
