// Peaks of a long recording without freezing the page. Decoding an hour of MP3 in one piece
// holds hundreds of megabytes and leaves the page busy for seconds while the samples are
// reduced, so the file is cut at MP3 frame boundaries into pieces that the browser decodes
// off the page's thread, two at a time, each reduced to peaks as soon as it is ready.

/** Samples per second the pieces are decoded at: plenty for drawing, light on memory. */
export const DECODE_RATE = 8000;
/** Peak pairs (max, min) per second of audio; bars are never thinner than this. */
export const PEAKS_PER_SECOND = 100;
export const CHUNK_BYTES = 4 * 1024 * 1024;

const BITRATES_V1_L3 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const BITRATES_V2_L3 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160];
const RATES = { 3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000] } as const;

/** Length in bytes of the MPEG audio layer III frame whose header starts at `at`, or 0. */
export function frameLength(bytes: Uint8Array, at: number): number {
  if (at + 4 > bytes.length || bytes[at] !== 0xff || (bytes[at + 1] & 0xe0) !== 0xe0) return 0;
  const version = (bytes[at + 1] >> 3) & 3; // 3 = MPEG 1, 2 = MPEG 2, 0 = MPEG 2.5
  const layer = (bytes[at + 1] >> 1) & 3; // 1 = layer III
  const bitrateIndex = bytes[at + 2] >> 4;
  const rateIndex = (bytes[at + 2] >> 2) & 3;
  if (version === 1 || layer !== 1 || bitrateIndex === 0 || bitrateIndex === 15 || rateIndex === 3) return 0;
  const padding = (bytes[at + 2] >> 1) & 1;
  const rate = sampleRateAt(bytes, at);
  const kbps = (version === 3 ? BITRATES_V1_L3 : BITRATES_V2_L3)[bitrateIndex];
  return Math.floor(((version === 3 ? 144 : 72) * kbps * 1000) / rate) + padding;
}

/** Sample rate of the frame whose (valid) header starts at `at`. */
export function sampleRateAt(bytes: Uint8Array, at: number): number {
  return RATES[((bytes[at + 1] >> 3) & 3) as 3 | 2 | 0][(bytes[at + 2] >> 2) & 3];
}

/** First offset at or after `from` where two frames follow each other, or -1. */
export function nextFrame(bytes: Uint8Array, from: number): number {
  for (let at = from; at + 4 <= bytes.length; at++) {
    const len = frameLength(bytes, at);
    if (len > 0 && (at + len === bytes.length || frameLength(bytes, at + len) > 0)) return at;
  }
  return -1;
}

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

/** Highest and lowest sample (across channels) of each bucket, as max, min pairs. */
export function reduceToPeaks(channels: readonly Float32Array[], samplesPerBucket: number): Float32Array {
  const length = channels.length ? channels[0].length : 0;
  const buckets = Math.ceil(length / samplesPerBucket);
  const out = new Float32Array(buckets * 2);
  for (let b = 0; b < buckets; b++) {
    let max = 0;
    let min = 0;
    const end = Math.min(length, (b + 1) * samplesPerBucket);
    for (const data of channels) {
      for (let i = b * samplesPerBucket; i < end; i++) {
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

export type Decode = (piece: ArrayBuffer) => Promise<AudioBuffer>;

/** The browser's decoder at the drawing rate. */
export function browserDecode(piece: ArrayBuffer): Promise<AudioBuffer> {
  return new OfflineAudioContext(1, 1, DECODE_RATE).decodeAudioData(piece);
}

/**
 * Peaks of a whole MP3. Fails when the first piece cannot be decoded (not an MP3 the browser
 * reads); a later piece that fails counts as silence of its estimated length. An abort stops
 * the decoding after the pieces already under way.
 */
export async function mp3Peaks(
  file: ArrayBuffer,
  {
    decode = browserDecode,
    parallel = 2,
    chunkBytes = CHUNK_BYTES,
    signal,
  }: { decode?: Decode; parallel?: number; chunkBytes?: number; signal?: AbortSignal } = {},
): Promise<Peaks> {
  const bytes = new Uint8Array(file);
  const starts = chunkStarts(bytes, chunkBytes);
  const parts = new Array<Float32Array>(starts.length);
  const seconds = new Array<number>(starts.length).fill(0);
  const bucket = DECODE_RATE / PEAKS_PER_SECOND;
  let next = 0;
  let firstError = null as { reason: unknown } | null;

  const worker = async () => {
    while (next < starts.length && !signal?.aborted) {
      const i = next++;
      const end = i + 1 < starts.length ? starts[i + 1] : bytes.length;
      try {
        const audio = await decode(file.slice(starts[i], end));
        const channels = Array.from({ length: audio.numberOfChannels }, (_, c) => audio.getChannelData(c));
        parts[i] = reduceToPeaks(channels, Math.max(1, Math.round((audio.sampleRate / DECODE_RATE) * bucket)));
        seconds[i] = audio.duration;
      } catch (err) {
        if (i === 0) firstError = { reason: err };
        parts[i] = new Float32Array(0);
      }
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, parallel) }, worker));
  signal?.throwIfAborted();
  if (firstError !== null) throw firstError.reason;

  // a piece that failed keeps its place in time: as long as its share of the bytes
  const known = seconds.reduce((a, s, i) => (parts[i].length ? a + s : a), 0);
  const knownBytes = starts.reduce((a, s, i) => (parts[i].length ? a + ((starts[i + 1] ?? bytes.length) - s) : a), 0);
  const data: Float32Array[] = parts.map((p, i) => {
    if (p.length) return p;
    const estimate = (((starts[i + 1] ?? bytes.length) - starts[i]) / Math.max(1, knownBytes)) * known;
    seconds[i] = estimate;
    return new Float32Array(2 * Math.round(estimate * PEAKS_PER_SECOND));
  });
  const joined = new Float32Array(data.reduce((a, p) => a + p.length, 0));
  let at = 0;
  for (const p of data) {
    joined.set(p, at);
    at += p.length;
  }
  return { data: joined, duration: seconds.reduce((a, s) => a + s, 0) };
}
