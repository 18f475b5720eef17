// The page's side of the waveform's worker: it starts the job, answers its requests (the file,
// when the worker cannot fetch it; the browser's decoder, which exists only here) and hands the
// editor the two waveforms as they come. Where no worker can run, the same job runs on the page
// behind a message channel, as slow as before but still correct.
import type { DecodedPiece, Peaks } from './peaks';
import { fetchFile, postTransferring, servePeaks, type FetchFile, type FromJob, type Port, type ToJob } from './peaksJob';

export interface PeaksLoad {
  /** the first waveform, from the frames' gains (null: no MP3 frames, or no file) */
  estimate: Promise<Peaks | null>;
  /** the decoded waveform (null: not decodable, or stopped) */
  decoded: Promise<Peaks | null>;
  /** stops the work; both promises settle with null if they had not yet */
  stop(): void;
}

type JobPort = Port & { terminate(): void };

export type StartJob = () => JobPort;

export interface PeaksOptions {
  start?: StartJob;
  decode?: (piece: ArrayBuffer) => Promise<DecodedPiece>;
  /** reads the file on the page, for a worker that could not */
  readFile?: FetchFile;
}

const startWorker: StartJob = () => new Worker(new URL('./peaksWorker.ts', import.meta.url), { type: 'module' });

/** The job on the page's own thread, for engines that cannot start the worker. */
export function startOnThePage(readFile: FetchFile = fetchFile): JobPort {
  const { port1, port2 } = new MessageChannel();
  const stop = servePeaks(port1, readFile);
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

export function loadPeaks(url: string, { start = startWorker, decode = browserDecode, readFile = fetchFile }: PeaksOptions = {}): PeaksLoad {
  let settleEstimate: (p: Peaks | null) => void = () => {};
  let settleDecoded: (p: Peaks | null) => void = () => {};
  const estimate = new Promise<Peaks | null>((r) => (settleEstimate = r));
  const decoded = new Promise<Peaks | null>((r) => (settleDecoded = r));
  let job: JobPort | null = null;
  let heard = false;
  let stopped = false;

  const send = (port: JobPort, message: ToJob, transfer: Transferable[] = []) => postTransferring(port, message, transfer);
  const finish = () => {
    stopped = true;
    settleEstimate(null);
    settleDecoded(null);
    job?.terminate();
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
      if (message.kind === 'estimate') settleEstimate(message.peaks);
      else if (message.kind === 'decode') void answerDecode(port, message.id, message.piece);
      else if (message.kind === 'need-file')
        void readFile(url).then((file) => send(port, { kind: 'file', file }, file ? [file] : []));
      else {
        settleDecoded(message.peaks);
        finish();
      }
    };
    send(port, { kind: 'open', url });
  };
  const onThePage = () => listen(startOnThePage(readFile));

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
    estimate,
    decoded,
    stop: finish,
  };
}
