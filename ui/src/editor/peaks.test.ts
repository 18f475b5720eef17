import { describe, expect, it } from 'vitest';
import { chunkStarts, DECODE_RATE, frameLength, mp3Peaks, PEAKS_PER_SECOND, reduceToPeaks } from './peaks';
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
  it('keeps the highest and lowest sample of each bucket over all channels', () => {
    const left = Float32Array.from([0.1, -0.5, 0.2, 0.9, 0, 0.3]);
    const right = Float32Array.from([0.4, 0, -0.8, 0.1, -0.2, 0]);
    expect(Array.from(reduceToPeaks([left, right], 4))).toEqual([
      expect.closeTo(0.9),
      expect.closeTo(-0.8),
      expect.closeTo(0.3),
      expect.closeTo(-0.2),
    ]);
  });
});

describe('mp3Peaks', () => {
  const copy = () => mp3.buffer.slice(mp3.byteOffset, mp3.byteOffset + mp3.byteLength);
  // the browser's decoder does not exist here: this one gives a second of full scale per 24 000 bytes
  const decoder =
    (fail: (bytes: number) => boolean = () => false) =>
    async (piece: ArrayBuffer) => {
      if (fail(piece.byteLength)) throw new Error('EncodingError');
      const length = Math.round((piece.byteLength / 24_000) * DECODE_RATE);
      const data = new Float32Array(length).fill(1);
      return { numberOfChannels: 1, sampleRate: DECODE_RATE, duration: length / DECODE_RATE, getChannelData: () => data } as unknown as AudioBuffer;
    };

  it('joins the pieces in file order, whatever order they finish in', async () => {
    const peaks = await mp3Peaks(copy(), { decode: decoder(), parallel: 3, chunkBytes: PIECE });
    expect(peaks.duration).toBeCloseTo(mp3.length / 24_000, 1);
    // each piece rounds its last bucket up: at most one pair of values per piece
    const pieces = chunkStarts(mp3, PIECE).length;
    expect(Math.abs(peaks.data.length - 2 * peaks.duration * PEAKS_PER_SECOND)).toBeLessThanOrEqual(2 * pieces);
    expect(peaks.data.every((v, i) => v === (i % 2 === 0 ? 1 : 0))).toBe(true);
  });

  it('keeps the place in time of a piece that cannot be decoded, and fails when the first cannot', async () => {
    const starts = chunkStarts(mp3, PIECE);
    const third = starts[3] - starts[2];
    const whole = await mp3Peaks(copy(), { decode: decoder(), chunkBytes: PIECE });
    const holed = await mp3Peaks(copy(), { decode: decoder((n) => n === third), chunkBytes: PIECE });
    expect(holed.duration).toBeCloseTo(whole.duration, 1);
    const hole = holed.data.subarray(2 * Math.round((starts[2] / 24_000) * PEAKS_PER_SECOND) + 4, 2 * Math.round((starts[3] / 24_000) * PEAKS_PER_SECOND) - 4);
    expect(hole.length).toBeGreaterThan(50);
    expect(hole.every((v) => v === 0)).toBe(true);
    await expect(mp3Peaks(copy(), { decode: decoder((n) => n === starts[1]), chunkBytes: PIECE })).rejects.toThrow('EncodingError');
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
    expect(chunkStarts(mp3, PIECE).length).toBeGreaterThan(3);
  });
});
