import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { frameLevelPeaks } from './frame_levels';
import { framesSeconds } from './mp3_frames';
import { CHUNK_BYTES, type DecodedPiece } from './peaks';
import { fetchFile, servePeaks, type FetchFile } from './peaksJob';
import { loadPeaks, startOnThePage, type StartJob } from './waveformPeaks';
import stereo44k from './fixtures/levels-3s-192k.mp3?inline';

const mp3 = Uint8Array.from(atob(stereo44k.slice(stereo44k.indexOf(',') + 1)), (c) => c.charCodeAt(0));

// an hour's worth of pieces would be slow here: two minutes of the same 3 s make six of them
const long = new Uint8Array(Array.from({ length: 40 }, () => [...mp3]).flat());

// the recordings served over loopback HTTP, as the shells serve recordings
let server: Server;
let base = '';
beforeAll(async () => {
  const files: Record<string, Uint8Array> = { '/rec.mp3': mp3, '/long.mp3': long };
  server = createServer((req, res) => (files[req.url ?? ''] ? res.end(files[req.url ?? '']) : res.writeHead(404).end()));
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => server.close());

// Web Audio does not exist here: a second of silence-free samples per 24,000 bytes
const decode = async (piece: ArrayBuffer): Promise<DecodedPiece> => {
  const length = Math.round(piece.byteLength / 3);
  return { channels: [new Float32Array(length).fill(0.5)], duration: length / 8000 };
};

/** The worker's own code behind a message channel, reading the file with `readFile`. */
const jobReading =
  (readFile: FetchFile): StartJob =>
  () => {
    const { port1, port2 } = new MessageChannel();
    servePeaks(port1, readFile);
    return Object.assign(port2, { terminate: () => (port1.close(), port2.close()) });
  };

/** A worker the page could create but whose script failed to load. */
const failingWorker: StartJob = () => {
  const worker = { onmessage: null, onerror: null, terminate() {} } as unknown as Worker;
  worker.postMessage = () => queueMicrotask(() => void worker.onerror?.({} as ErrorEvent));
  return worker;
};

describe('the two waveforms of a recording', () => {
  it.each<[string, StartJob]>([
    ['in the worker', jobReading(fetchFile)],
    ['from the page when the worker cannot read the file', jobReading(async () => null)],
    ['on the page when no worker can be created', () => {
      throw new Error('workers refused');
    }],
    ['on the page when the worker fails to load', failingWorker],
  ])('come %s', async (_, start) => {
    const load = loadPeaks(`${base}/rec.mp3`, { start, decode });
    expect(await load.estimate).toEqual(frameLevelPeaks(mp3.slice().buffer));
    const decoded = await load.decoded;
    expect(decoded?.duration).toBeCloseTo(framesSeconds(mp3, 0, mp3.length), 6);
    expect(decoded?.data.every((v, i) => v === (i % 2 === 0 ? 0.5 : 0))).toBe(true);
  });

  it('are both missing when the file cannot be read', async () => {
    const load = loadPeaks(`${base}/missing.mp3`, { start: () => startOnThePage(), decode });
    expect(await load.estimate).toBeNull();
    expect(await load.decoded).toBeNull();
  });

  it('leave the decoded waveform missing when the browser cannot decode the file', async () => {
    const load = loadPeaks(`${base}/rec.mp3`, { start: () => startOnThePage(), decode: () => Promise.reject(new Error('EncodingError')) });
    expect(await load.estimate).not.toBeNull();
    expect(await load.decoded).toBeNull();
  });

  it('stop decoding when the editor closes', async () => {
    let asked = 0;
    let load: ReturnType<typeof loadPeaks> | null = null;
    const stopAtFirst = (piece: ArrayBuffer) => {
      if (++asked === 1) load?.stop();
      return decode(piece);
    };
    load = loadPeaks(`${base}/long.mp3`, { start: () => startOnThePage(), decode: stopAtFirst });
    expect(await load.decoded).toBeNull();
    await new Promise((r) => setTimeout(r, 50));
    // the pieces already asked for, two at a time, and no more
    expect(asked).toBeGreaterThan(0);
    expect(asked).toBeLessThanOrEqual(2);
    expect(long.length / CHUNK_BYTES).toBeGreaterThan(5);
  });
});
