// The page's side of the waveform's worker: it starts the job, answers its requests (the file,
// when the worker cannot fetch it; the browser's decoder, which exists only here) and hands the
// editor each waveform as it comes. Where no worker can run, the same job runs on the page
// behind a message channel, as slow as before but still correct.
import type { DecodedPiece, Peaks } from './peaks';
import { NETWORK, postTransferring, servePeaks, type FromJob, type JobReading, type Port, type Stage, type ToJob } from './peaksJob';

export interface Drawing {
  stage: Stage;
  peaks: Peaks;
}

export interface PeaksLoad {
  /** the first waveform there is to draw (null: none at all) */
  first: Promise<Drawing | null>;
  /** hands `listener` each better waveform after the first (the newest only, if several came) */
  later(listener: (drawing: Drawing) => void): void;
  /** stops the work: nothing is handed on after it, and `first` settles with null if it had not yet */
  stop(): void;
}

type JobPort = Port & { terminate(): void };

export type StartJob = () => JobPort;

export interface PeaksOptions {
  start?: StartJob;
  decode?: (piece: ArrayBuffer) => Promise<DecodedPiece>;
  /** how the page reads the file for a worker that could not, and for its own job */
  reading?: JobReading;
}

const startWorker: StartJob = () => new Worker(new URL('./peaksWorker.ts', import.meta.url), { type: 'module' });

/** The job on the page's own thread, for engines that cannot start the worker. */
export function startOnThePage(reading: JobReading = NETWORK): JobPort {
  const { port1, port2 } = new MessageChannel();
  const stop = servePeaks(port1, reading);
  return Object.assign(port2, {
    terminate() {
      stop();
      port1.close();
      port2.close();
    },
  });
}

/** Samples per second the pieces are decoded at: plenty for drawing, light on memory. */
export const DECODE_RATE = 8000;

/** The browser's decoder at the drawing rate. */
export async function browserDecode(piece: ArrayBuffer): Promise<DecodedPiece> {
  const audio = await new OfflineAudioContext(1, 1, DECODE_RATE).decodeAudioData(piece);
  const channels = Array.from({ length: audio.numberOfChannels }, (_, c) => audio.getChannelData(c));
  return { channels, duration: audio.duration };
}

export function loadPeaks(url: string, size: number, { start = startWorker, decode = browserDecode, reading = NETWORK }: PeaksOptions = {}): PeaksLoad {
  let settleFirst: (d: Drawing | null) => void = () => {};
  const first = new Promise<Drawing | null>((r) => (settleFirst = r));
  let drawn = false;
  let listener: ((d: Drawing) => void) | null = null;
  let waiting: Drawing | null = null;
  let job: JobPort | null = null;
  let heard = false;
  let stopped = false;

  const send = (port: JobPort, message: ToJob, transfer: Transferable[] = []) => postTransferring(port, message, transfer);
  const finish = () => {
    stopped = true;
    settleFirst(null);
    job?.terminate();
  };
  const show = (drawing: Drawing) => {
    if (stopped) return;
    if (!drawn) {
      drawn = true;
      settleFirst(drawing);
    } else if (listener) listener(drawing);
    else waiting = drawing;
  };
  const answerDecode = async (port: JobPort, id: number, piece: ArrayBuffer) => {
    const audio = await decode(piece).catch(() => null);
    if (stopped) return;
    // the decoded samples go to the worker as they are: handed over, not copied
    send(port, { kind: 'decoded', id, piece: audio }, audio ? audio.channels.map((c) => c.buffer as ArrayBuffer) : []);
  };
  const listen = (port: JobPort) => {
    job = port;
    port.onmessage = (e: MessageEvent<FromJob>) => {
      heard = true;
      const message = e.data;
      if (message.kind === 'decode') void answerDecode(port, message.id, message.piece);
      else if (message.kind === 'need-file')
        void reading.readFile(url).then((file) => send(port, { kind: 'file', file }, file ? [file] : []));
      else {
        if (message.peaks) show({ stage: message.stage, peaks: message.peaks });
        if (message.stage === 'decoded') finish();
      }
    };
    send(port, { kind: 'open', url, size });
  };
  const onThePage = () => listen(startOnThePage(reading));

  try {
    const worker = start();
    // a worker whose script cannot load fails before it says anything; the page takes over
    (worker as Partial<Worker>).onerror = () => {
      worker.terminate();
      if (stopped) return;
      if (heard) finish();
      else onThePage();
    };
    listen(worker);
  } catch {
    onThePage();
  }
  return {
    first,
    later(l) {
      listener = l;
      if (waiting) l(waiting);
      waiting = null;
    },
    stop: finish,
  };
}
