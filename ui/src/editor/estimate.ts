// The estimated waveform of a recording, read in a worker: for an hour of audio the frame walk
// takes longer than a frame, and the page must keep drawing meanwhile. Where no worker can be
// started the page reads the frames itself, as it did before.
import { frameLevelPeaks } from './frame_levels';
import type { Peaks } from './peaks';
import type { EstimateAnswer, EstimateRequest } from './peaksWorker';

export interface Estimate {
  /** the file, given back (it travelled to the worker and back by transfer) */
  file: ArrayBuffer;
  peaks: Peaks | null;
}

type WorkerMaker = () => Worker;

const makeWorker: WorkerMaker = () => new Worker(new URL('./peaksWorker.ts', import.meta.url), { type: 'module' });

export function estimatePeaks(file: ArrayBuffer, start: WorkerMaker = makeWorker): Promise<Estimate> {
  const onThePage = (): Estimate => ({ file, peaks: frameLevelPeaks(file) });
  let worker: Worker;
  try {
    worker = start();
  } catch {
    return Promise.resolve(onThePage());
  }
  return new Promise((resolve) => {
    worker.onmessage = (e: MessageEvent<EstimateAnswer>) => {
      worker.terminate();
      resolve(e.data);
    };
    // a worker that cannot load fails before it has the file, which is still ours then
    worker.onerror = () => {
      worker.terminate();
      resolve(onThePage());
    };
    const request: EstimateRequest = { file };
    worker.postMessage(request, [file]);
  });
}
