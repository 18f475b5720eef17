// Peaks of a long recording without freezing the page. Decoding an hour of MP3 in one piece
// holds hundreds of megabytes and leaves the page busy for seconds while the samples are
// reduced, so the file is cut at MP3 frame boundaries into pieces that are decoded two at a
// time, each reduced to peaks as soon as it is ready. This runs in the waveform's worker; only
// the decoding itself is asked of the page, which alone has the browser's decoder.

import { ZOOM } from './markers';
import { framesSeconds, nextFrame } from './mp3_frames';

/** Peak pairs (max, min) per second of audio; bars are never thinner than this. */
export const PEAKS_PER_SECOND = 100;
/** The waveform's bars, in CSS pixels. */
export const BAR = { width: 2, gap: 1 } as const;
/** Levels per second handed to the drawing: one per bar at the highest zoom. */
export const LEVELS_PER_SECOND = ZOOM.max / (BAR.width + BAR.gap);

/**
 * Bytes per piece (about 20 s at 192 kbit/s). Chromium hands each decoded piece over on the
 * page's thread in one task that grows with its length: 4 MiB pieces held the page for 150 ms.
 */
export const CHUNK_BYTES = 512 * 1024;

/** Offsets where the pieces begin: 0, then a frame start near every `size` bytes. */
export function chunkStarts(bytes: Uint8Array, size = CHUNK_BYTES): number[] {
  const starts = [0];
  for (let target = size; target < bytes.length; target += size) {
    const at = nextFrame(bytes, Math.max(target, starts[starts.length - 1] + 1));
    if (at < 0) break;
    if (at > starts[starts.length - 1]) starts.push(at);
  }
  return starts;
}

/**
 * Highest and lowest sample (across channels) in each of `buckets` equal shares of the
 * samples, as max, min pairs. A piece decoded a little short or long (a decoder starting
 * mid-stream drops a frame) is stretched to its place rather than shifting all that follows.
 */
export function reduceToPeaks(channels: readonly Float32Array[], buckets: number): Float32Array {
  const length = channels.length ? channels[0].length : 0;
  const out = new Float32Array(buckets * 2);
  if (length === 0) return out;
  for (let b = 0; b < buckets; b++) {
    let max = 0;
    let min = 0;
    const from = Math.min(length - 1, Math.floor((b * length) / buckets));
    const end = Math.max(from + 1, Math.floor(((b + 1) * length) / buckets));
    for (const data of channels) {
      for (let i = from; i < end; i++) {
        const v = data[i];
        if (v > max) max = v;
        else if (v < min) min = v;
      }
    }
    out[2 * b] = max;
    out[2 * b + 1] = min;
  }
  return out;
}

export interface Peaks {
  data: Float32Array;
  duration: number;
}

/**
 * What the drawing needs of peaks: one level (the larger swing, up or down) per bar at the
 * highest zoom. wavesurfer walks every value it is given to draw the whole recording, so an
 * hour of peak pairs cost it three times the work for the same picture.
 */
export function drawingLevels({ data, duration }: Peaks): Peaks {
  const count = Math.min(data.length / 2, Math.ceil(duration * LEVELS_PER_SECOND));
  const pairs = reduceToPeaks([data], count);
  const levels = new Float32Array(count);
  for (let i = 0; i < count; i++) levels[i] = Math.max(pairs[2 * i], -pairs[2 * i + 1]);
  return { data: levels, duration };
}

/** A decoded piece: what the peaks need of an AudioBuffer, and all that crosses to the worker. */
export interface DecodedPiece {
  channels: Float32Array[];
  duration: number;
}

/** Decodes a piece of MP3; takes the bytes (they may be transferred away). */
export type Decode = (piece: ArrayBuffer) => Promise<DecodedPiece>;

/**
 * Peaks of a whole MP3. Each piece is placed by the time its frames hold (the decoder's own
 * length only for a file without MP3 frames, which is one piece). Fails when the first piece
 * cannot be decoded (not an MP3 the browser reads); a later piece that fails is drawn as
 * silence in its place. An abort stops the decoding after the pieces already under way.
 */
export async function mp3Peaks(
  file: ArrayBuffer,
  {
    decode,
    parallel = 2,
    chunkBytes = CHUNK_BYTES,
    signal,
  }: { decode: Decode; parallel?: number; chunkBytes?: number; signal?: AbortSignal },
): Promise<Peaks> {
  const bytes = new Uint8Array(file);
  const starts = chunkStarts(bytes, chunkBytes);
  const ends = starts.map((_, i) => starts[i + 1] ?? bytes.length);
  const seconds = starts.map((s, i) => framesSeconds(bytes, s, ends[i]));
  // bucket edges from the running time, so rounding never adds up over the pieces
  const edges = [0];
  seconds.forEach((s, i) => edges.push(edges[i] + s));
  const bucketsOf = (i: number) => Math.round(edges[i + 1] * PEAKS_PER_SECOND) - Math.round(edges[i] * PEAKS_PER_SECOND);
  const parts = new Array<Float32Array>(starts.length);
  let next = 0;
  let firstError = null as { reason: unknown } | null;

  const worker = async () => {
    while (next < starts.length && !signal?.aborted) {
      const i = next++;
      try {
        const audio = await decode(file.slice(starts[i], ends[i]));
        if (seconds[i] === 0) seconds[i] = audio.duration;
        parts[i] = reduceToPeaks(audio.channels, bucketsOf(i) || Math.round(seconds[i] * PEAKS_PER_SECOND));
      } catch (err) {
        if (i === 0) firstError = { reason: err };
        parts[i] = new Float32Array(2 * bucketsOf(i));
      }
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, parallel) }, worker));
  signal?.throwIfAborted();
  if (firstError !== null) throw firstError.reason;

  const joined = new Float32Array(parts.reduce((a, p) => a + p.length, 0));
  let at = 0;
  for (const p of parts) {
    joined.set(p, at);
    at += p.length;
  }
  return { data: joined, duration: seconds.reduce((a, s) => a + s, 0) };
}
