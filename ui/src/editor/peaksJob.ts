// The waveform's work for one recording, run in its worker: a sketch from a few hundred byte
// ranges, the estimate from every frame's gains once the file is in, then the peaks of the
// decoded audio. The page's thread keeps drawing meanwhile; all it is asked for is the
// browser's decoder, one piece at a time, since Web Audio exists only on the page. Everything
// large travels by transfer, so nothing is copied between the two sides.
import { frameLevelPeaks } from './frame_levels';
import { drawingLevels, mp3Peaks, type DecodedPiece, type Peaks } from './peaks';
import { fetchRange, sketchPeaks, type ReadRange } from './sketch';

/** The waveforms in the order they come, each better than the one before. */
export type Stage = 'sketch' | 'estimate' | 'decoded';

/** What the page tells the job. */
export type ToJob =
  /** the recording's address and its size in bytes */
  | { kind: 'open'; url: string; size: number }
  /** the file, fetched by the page after the job could not read it (null: neither could) */
  | { kind: 'file'; file: ArrayBuffer | null }
  /** a piece asked for by `decode`, decoded, or null when the browser cannot decode it */
  | { kind: 'decoded'; id: number; piece: DecodedPiece | null };

/** What the job tells the page. */
export type FromJob =
  | { kind: 'need-file' }
  /**
   * a waveform as levels ready to draw (see drawingLevels), or null where that stage failed;
   * the sketch only when there is one, the decoded stage always last
   */
  | { kind: 'waveform'; stage: Stage; peaks: Peaks | null }
  | { kind: 'decode'; id: number; piece: ArrayBuffer };

/** The part of a Worker, a worker's global scope or a MessagePort that the two sides use. */
export interface Port {
  onmessage: ((e: MessageEvent) => void) | null;
  postMessage(message: unknown, transfer: Transferable[]): void;
}

export type FetchFile = (url: string) => Promise<ArrayBuffer | null>;

export async function fetchFile(url: string): Promise<ArrayBuffer | null> {
  try {
    const response = await fetch(url);
    return response.ok ? await response.arrayBuffer() : null;
  } catch {
    return null;
  }
}

/** How the job reads the recording (the network in the app, other sources in tests). */
export interface JobReading {
  readFile: FetchFile;
  readRange: (url: string) => ReadRange;
}

export const NETWORK: JobReading = { readFile: fetchFile, readRange: fetchRange };

/**
 * Posts a message handing over `transfer`; an engine that refuses to hand over one of them
 * (the buffers of an AudioBuffer, say) gets a copy instead.
 */
export function postTransferring(port: Port, message: unknown, transfer: Transferable[]): void {
  try {
    port.postMessage(message, transfer);
  } catch {
    port.postMessage(message, []);
  }
}

/**
 * Serves one recording's waveform on `port`. The returned stop is for a job on the page's
 * thread; a worker's job ends with its worker.
 */
export function servePeaks(port: Port, { readFile, readRange }: JobReading = NETWORK): () => void {
  const stopped = new AbortController();
  const decoding = new Map<number, (piece: DecodedPiece | null) => void>();
  let pageFile: ((file: ArrayBuffer | null) => void) | null = null;
  let nextId = 0;

  const post = (message: FromJob, transfer: Transferable[] = []) => {
    if (!stopped.signal.aborted) port.postMessage(message, transfer);
  };
  const waveform = (stage: Stage, peaks: Peaks | null) => {
    const levels = peaks && drawingLevels(peaks);
    post({ kind: 'waveform', stage, peaks: levels }, levels ? [levels.data.buffer] : []);
  };
  const decodeOnThePage = (piece: ArrayBuffer) =>
    new Promise<DecodedPiece>((resolve, reject) => {
      const id = nextId++;
      decoding.set(id, (decoded) => (decoded ? resolve(decoded) : reject(new Error('the browser cannot decode this piece'))));
      post({ kind: 'decode', id, piece }, [piece]);
    });

  const run = async (url: string, size: number) => {
    // the sketch first: the whole file on its way in would hold up its requests for seconds
    const sketch = await sketchPeaks(size, readRange(url));
    if (sketch) waveform('sketch', sketch);
    const file =
      (await readFile(url)) ??
      (await new Promise<ArrayBuffer | null>((resolve) => {
        pageFile = resolve;
        post({ kind: 'need-file' });
      }));
    if (!file) {
      waveform('estimate', null);
      waveform('decoded', null);
      return;
    }
    waveform('estimate', frameLevelPeaks(file));
    waveform('decoded', await mp3Peaks(file, { decode: decodeOnThePage, signal: stopped.signal }).catch(() => null));
  };

  port.onmessage = (e: MessageEvent<ToJob>) => {
    const message = e.data;
    if (message.kind === 'open') void run(message.url, message.size);
    else if (message.kind === 'file') pageFile?.(message.file);
    else {
      decoding.get(message.id)?.(message.piece);
      decoding.delete(message.id);
    }
  };
  return () => {
    stopped.abort();
    decoding.forEach((answer) => answer(null));
    decoding.clear();
    pageFile?.(null);
  };
}
