import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { frameLevelPeaks } from './frame_levels';
import { framesSeconds } from './mp3_frames';
import { CHUNK_BYTES, drawingLevels, type DecodedPiece } from './peaks';
import { fetchFile, NETWORK, type JobReading } from './peaksJob';
import { loadPeaks, startOnThePage, type Drawing, type PeaksLoad, type StartJob } from './waveformPeaks';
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

// Web Audio does not exist here: a second of samples at half scale per 24,000 bytes
const decode = async (piece: ArrayBuffer): Promise<DecodedPiece> => {
  const length = Math.round(piece.byteLength / 3);
  return { channels: [new Float32Array(length).fill(0.5)], duration: length / 8000 };
};

/** The worker's own code behind a message channel, reading the file as `reading` says. */
const jobReading = (reading: JobReading): StartJob => () => startOnThePage(reading);

/** A worker the page could create but whose script failed to load. */
const failingWorker: StartJob = () => {
  const worker = { onmessage: null, onerror: null, terminate() {} } as unknown as Worker;
  worker.postMessage = () => queueMicrotask(() => void worker.onerror?.({} as ErrorEvent));
  return worker;
};

/** Every waveform the load hands over, up to the decoded one. */
async function drawings(load: PeaksLoad): Promise<Drawing[]> {
  const first = await load.first;
  if (!first) return [];
  const all = [first];
  if (first.stage !== 'decoded') await new Promise<void>((done) => load.later((d) => (all.push(d), d.stage === 'decoded' && done())));
  return all;
}

describe('the waveforms of a recording', () => {
  it.each<[string, StartJob]>([
    ['in the worker', jobReading(NETWORK)],
    ['from the page when the worker cannot read the file', jobReading({ ...NETWORK, readFile: async () => null })],
    ['on the page when no worker can be created', () => {
      throw new Error('workers refused');
    }],
    ['on the page when the worker fails to load', failingWorker],
  ])('come %s', async (_, start) => {
    const [estimate, decoded] = await drawings(loadPeaks(`${base}/rec.mp3`, mp3.length, { start, decode }));
    expect(estimate).toEqual({ stage: 'estimate', peaks: drawingLevels(frameLevelPeaks(mp3.slice().buffer)!) });
    expect(decoded.stage).toBe('decoded');
    expect(decoded.peaks.duration).toBeCloseTo(framesSeconds(mp3, 0, mp3.length), 6);
    expect(decoded.peaks.data.every((v) => v === 0.5)).toBe(true);
  });

  it('begin with a sketch of a long file', async () => {
    const read: JobReading = {
      readFile: fetchFile,
      readRange: () => async (from, to) => long.slice(from, to),
    };
    const stages = await drawings(loadPeaks(`${base}/long.mp3`, long.length, { start: jobReading(read), decode }));
    expect(stages.map((d) => d.stage)).toEqual(['sketch', 'estimate', 'decoded']);
    expect(stages[0].peaks.duration).toBeCloseTo(stages[1].peaks.duration, 0);
  });

  it('are missing when the file cannot be read', async () => {
    expect(await loadPeaks(`${base}/missing.mp3`, 1000, { start: () => startOnThePage(), decode }).first).toBeNull();
  });

  it('stop at the estimate when the browser cannot decode the file', async () => {
    const load = loadPeaks(`${base}/rec.mp3`, mp3.length, { start: () => startOnThePage(), decode: () => Promise.reject(new Error('EncodingError')) });
    expect((await load.first)?.stage).toBe('estimate');
    const later: Drawing[] = [];
    load.later((d) => later.push(d));
    await new Promise((r) => setTimeout(r, 200));
    expect(later).toEqual([]);
  });

  it('stop decoding when the editor closes', async () => {
    let asked = 0;
    let load: PeaksLoad | null = null;
    const stopAtFirst = (piece: ArrayBuffer) => {
      if (++asked === 1) load?.stop();
      return decode(piece);
    };
    load = loadPeaks(`${base}/long.mp3`, long.length, { start: () => startOnThePage(), decode: stopAtFirst });
    const later: Drawing[] = [];
    load.later((d) => later.push(d));
    for (let waited = 0; asked === 0 && waited < 5000; waited += 20) await new Promise((r) => setTimeout(r, 20));
    await new Promise((r) => setTimeout(r, 300));
    // the pieces already asked for, two at a time, and no more
    expect(asked).toBeGreaterThan(0);
    expect(asked).toBeLessThanOrEqual(2);
    expect(long.length / CHUNK_BYTES).toBeGreaterThan(5);
    expect(later.map((d) => d.stage)).not.toContain('decoded');
  });
});
