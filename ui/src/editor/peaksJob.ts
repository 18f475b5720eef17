// The waveform's work for one recording, run in its worker: read the file, draw a first estimate
// from the frames' gains, then the peaks of the decoded audio. The page's thread keeps drawing
// meanwhile; all it is asked for is the browser's decoder, one piece at a time, since Web Audio
// exists only on the page. Everything large travels by transfer, so nothing is copied between
// the two sides.
import { frameLevelPeaks } from './frame_levels';
import { mp3Peaks, type DecodedPiece, type Peaks } from './peaks';

/** What the page tells the job. */
export type ToJob =
  | { kind: 'open'; url: string }
  /** the file, fetched by the page after the job could not read it (null: neither could) */
  | { kind: 'file'; file: ArrayBuffer | null }
  /** a piece asked for by `decode`, decoded, or null when the browser cannot decode it */
  | { kind: 'decoded'; id: number; piece: DecodedPiece | null };

/** What the job tells the page. */
export type FromJob =
  | { kind: 'need-file' }
  | { kind: 'estimate'; peaks: Peaks | null }
  | { kind: 'decode'; id: number; piece: ArrayBuffer }
  /** the decoded waveform, or null when the file could not be decoded */
  | { kind: 'peaks'; peaks: Peaks | null };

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

const peaksMessage = (kind: 'estimate' | 'peaks', peaks: Peaks | null) =>
  [{ kind, peaks }, peaks ? [peaks.data.buffer] : []] as const;

/**
 * Serves one recording's waveform on `port`. The returned stop is for a job on the page's
 * thread; a worker's job ends with its worker.
 */
export function servePeaks(port: Port, readFile: FetchFile = fetchFile): () => void {
  const stopped = new AbortController();
  const decoding = new Map<number, (piece: DecodedPiece | null) => void>();
  let pageFile: ((file: ArrayBuffer | null) => void) | null = null;
  let nextId = 0;

  const post = (message: FromJob, transfer: readonly Transferable[] = []) => {
    if (!stopped.signal.aborted) port.postMessage(message, [...transfer]);
  };
  const decodeOnThePage = (piece: ArrayBuffer) =>
    new Promise<DecodedPiece>((resolve, reject) => {
      const id = nextId++;
      decoding.set(id, (decoded) => (decoded ? resolve(decoded) : reject(new Error('the browser cannot decode this piece'))));
      post({ kind: 'decode', id, piece }, [piece]);
    });

  const run = async (url: string) => {
    const file =
      (await readFile(url)) ??
      (await new Promise<ArrayBuffer | null>((resolve) => {
        pageFile = resolve;
        post({ kind: 'need-file' });
      }));
    if (!file) {
      post(...peaksMessage('estimate', null));
      post(...peaksMessage('peaks', null));
      return;
    }
    post(...peaksMessage('estimate', frameLevelPeaks(file)));
    const decoded = await mp3Peaks(file, { decode: decodeOnThePage, signal: stopped.signal }).catch(() => null);
    post(...peaksMessage('peaks', decoded));
  };

  port.onmessage = (e: MessageEvent<ToJob>) => {
    const message = e.data;
    if (message.kind === 'open') void run(message.url);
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
