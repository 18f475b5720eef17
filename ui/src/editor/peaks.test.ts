import { describe, expect, it } from 'vitest';
import { frameLength, framesSeconds } from './mp3_frames';
import { chunkStarts, drawingLevels, LEVELS_PER_SECOND, mp3Peaks, PEAKS_PER_SECOND, reduceToPeaks, type DecodedPiece } from './peaks';
// 3 s of stereo sine at 192 kbit/s, as the recorder writes them, with the ID3 tag FFmpeg puts in
// front (ffmpeg -f lavfi -i sine=frequency=440:duration=3 -ac 2 -c:a libmp3lame -b:a 192k)
import fixture from './fixtures/sine-3s-192k.mp3?inline';

const mp3 = Uint8Array.from(atob(fixture.slice(fixture.indexOf(',') + 1)), (c) => c.charCodeAt(0));
const PIECE = 10_000;

describe('cutting an MP3 at frame boundaries', () => {
  it('starts every piece after the first on a frame that another frame follows', () => {
    const starts = chunkStarts(mp3, PIECE);
    expect(starts.length).toBe(Math.ceil(mp3.length / PIECE));
    for (const at of starts.slice(1)) {
      const len = frameLength(mp3, at);
      expect([626, 627]).toContain(len);
      expect(frameLength(mp3, at + len)).toBeGreaterThan(0);
    }
    expect([...starts].sort((a, b) => a - b)).toEqual(starts);
  });

  it('keeps a file smaller than a piece whole, and finds no frame in other bytes', () => {
    expect(chunkStarts(mp3, mp3.length + 1)).toEqual([0]);
    expect(chunkStarts(new Uint8Array(50_000).fill(0xff), 10_000)).toEqual([0]);
  });
});

describe('reduceToPeaks', () => {
  const left = Float32Array.from([0.1, -0.5, 0.2, 0.9, 0, 0.3]);
  const right = Float32Array.from([0.4, 0, -0.8, 0.1, -0.2, 0]);
  it.each<[string, Float32Array[], number, number[]]>([
    ['keeps the highest and lowest sample of each share over all channels', [left, right], 2, [0.4, -0.8, 0.9, -0.2]],
    ['stretches fewer samples than buckets over all of them', [Float32Array.from([0.5, -0.25])], 4, [0.5, 0, 0.5, 0, 0, -0.25, 0, -0.25]],
    ['draws silence where nothing was decoded', [new Float32Array(0)], 2, [0, 0, 0, 0]],
  ])('%s', (_, channels, buckets, expected) => {
    const peaks = Array.from(reduceToPeaks(channels, buckets));
    expect(peaks).toHaveLength(expected.length);
    peaks.forEach((v, i) => expect(v).toBeCloseTo(expected[i]));
  });
});

describe('drawingLevels', () => {
  it('keeps the larger swing of each bar at the highest zoom, and never adds levels', () => {
    // two seconds of quiet peaks with one loud swing downwards at 1.5 s
    const data = new Float32Array(2 * 2 * PEAKS_PER_SECOND).map((_, i) => (i % 2 === 0 ? 0.2 : -0.1));
    data[2 * 1.5 * PEAKS_PER_SECOND + 1] = -0.8;
    const { data: levels, duration } = drawingLevels({ data, duration: 2 });
    expect(duration).toBe(2);
    expect(levels).toHaveLength(2 * LEVELS_PER_SECOND);
    const loud = Math.floor(1.5 * LEVELS_PER_SECOND);
    levels.forEach((v, i) => expect(v).toBeCloseTo(i === loud ? 0.8 : 0.2));
    expect(drawingLevels({ data: data.subarray(0, 20), duration: 2 }).data).toHaveLength(10);
  });
});

describe('mp3Peaks', () => {
  const copy = () => mp3.buffer.slice(mp3.byteOffset, mp3.byteOffset + mp3.byteLength);
  const starts = chunkStarts(mp3, PIECE);
  const seconds = framesSeconds(mp3, 0, mp3.length);
  /** where piece i begins, in buckets, by the time its frames hold */
  const bucketOf = (i: number) => Math.round(framesSeconds(mp3, 0, starts[i]) * PEAKS_PER_SECOND);
  // which piece the decoder was given, by the header bytes it starts with
  const headers = new Map(starts.map((s, i) => [mp3.slice(s, s + 8).join(), i]));
  const pieceIndex = (piece: ArrayBuffer) => headers.get(new Uint8Array(piece, 0, 8).join()) ?? -1;
  // the browser's decoder does not exist here: this one decodes 8,000 samples per second of
  // 192 kbit/s (24,000 bytes), less `short` of them, each sample `level` of the piece's index
  interface FakeDecoder {
    fail?: (piece: number) => boolean;
    short?: number;
    level?: (piece: number) => number;
  }
  const decoder =
    ({ fail = () => false, short = 0, level = () => 1 }: FakeDecoder = {}) =>
    async (piece: ArrayBuffer): Promise<DecodedPiece> => {
      if (fail(pieceIndex(piece))) throw new Error('EncodingError');
      const length = Math.round((piece.byteLength / 24_000) * 8000) - short;
      return { channels: [new Float32Array(length).fill(level(pieceIndex(piece)))], duration: length / 8000 };
    };

  it('joins the pieces in file order, whatever order they finish in', async () => {
    const peaks = await mp3Peaks(copy(), { decode: decoder(), parallel: 3, chunkBytes: PIECE });
    expect(peaks.duration).toBeCloseTo(seconds, 6);
    expect(peaks.data.length).toBe(2 * Math.round(seconds * PEAKS_PER_SECOND));
    expect(peaks.data.every((v, i) => v === (i % 2 === 0 ? 1 : 0))).toBe(true);
  });

  it('places each piece at the time of its frames when the decoder drops some of its samples', async () => {
    // a decoder starting mid-stream loses about a frame (1152 samples at 44.1 kHz)
    const peaks = await mp3Peaks(copy(), { decode: decoder({ short: 209, level: (i) => (i + 1) / 100 }), chunkBytes: PIECE });
    expect(peaks.duration).toBeCloseTo(seconds, 6);
    expect(starts.length).toBeGreaterThan(4);
    starts.forEach((_, i) => {
      expect(peaks.data[2 * bucketOf(i)]).toBeCloseTo((i + 1) / 100);
      if (i > 0) expect(peaks.data[2 * bucketOf(i) - 2]).toBeCloseTo(i / 100);
    });
  });

  it('draws silence in the place of a piece that cannot be decoded, and fails when the first cannot', async () => {
    const holed = await mp3Peaks(copy(), { decode: decoder({ fail: (i) => i === 2 }), chunkBytes: PIECE });
    expect(holed.duration).toBeCloseTo(seconds, 6);
    const hole = holed.data.subarray(2 * bucketOf(2), 2 * bucketOf(3));
    expect(hole.length).toBeGreaterThan(50);
    expect(hole.every((v) => v === 0)).toBe(true);
    expect(holed.data[2 * bucketOf(3)]).toBe(1);
    await expect(mp3Peaks(copy(), { decode: decoder({ fail: (i) => i === 0 }), chunkBytes: PIECE })).rejects.toThrow('EncodingError');
  });

  it('stops decoding when the editor gives up on it', async () => {
    const stop = new AbortController();
    let decoded = 0;
    const counting = async (piece: ArrayBuffer) => {
      if (++decoded === 2) stop.abort();
      return decoder()(piece);
    };
    await expect(mp3Peaks(copy(), { decode: counting, parallel: 1, chunkBytes: PIECE, signal: stop.signal })).rejects.toThrow(/abort/i);
    expect(decoded).toBe(2);
    expect(starts.length).toBeGreaterThan(3);
  });
});
