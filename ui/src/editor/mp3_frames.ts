// Reading an MP3 file's frames without decoding them: where they are, how long they are and how
// much time each holds. The waveform's estimate reads their gains; the decoder's pieces are cut
// at their boundaries and placed in time by them.

const BITRATES_V1_L3 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const BITRATES_V2_L3 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160];
const RATES = { 3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000] } as const;

/** Bit rate in kbit/s of the frame whose (valid) header starts at `at`. */
export function bitrateAt(bytes: Uint8Array, at: number): number {
  return (((bytes[at + 1] >> 3) & 3) === 3 ? BITRATES_V1_L3 : BITRATES_V2_L3)[bytes[at + 2] >> 4];
}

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
  const kbps = bitrateAt(bytes, at);
  return Math.floor(((version === 3 ? 144 : 72) * kbps * 1000) / rate) + padding;
}

/** Sample rate of the frame whose (valid) header starts at `at`. */
export function sampleRateAt(bytes: Uint8Array, at: number): number {
  return RATES[((bytes[at + 1] >> 3) & 3) as 3 | 2 | 0][(bytes[at + 2] >> 2) & 3];
}

/** Whether the frame at `at` is MPEG 1, whose frames hold two granules (MPEG 2 and 2.5: one). */
export function isMpeg1(bytes: Uint8Array, at: number): boolean {
  return ((bytes[at + 1] >> 3) & 3) === 3;
}

export const SAMPLES_PER_GRANULE = 576;

/** Samples per channel in the frame at `at`. */
export function frameSamples(bytes: Uint8Array, at: number): number {
  return (isMpeg1(bytes, at) ? 2 : 1) * SAMPLES_PER_GRANULE;
}

/** First offset at or after `from` where two frames follow each other, or -1. */
export function nextFrame(bytes: Uint8Array, from: number): number {
  for (let at = from; at + 4 <= bytes.length; at++) {
    const len = frameLength(bytes, at);
    if (len > 0 && (at + len === bytes.length || frameLength(bytes, at + len) > 0)) return at;
  }
  return -1;
}

/** Length of the ID3v2 tag at the start of the file (0 when there is none). */
export function id3Length(bytes: Uint8Array): number {
  if (bytes.length < 10 || bytes[0] !== 0x49 || bytes[1] !== 0x44 || bytes[2] !== 0x33) return 0;
  const size = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
  const footer = bytes[5] & 0x10 ? 10 : 0;
  return 10 + size + footer;
}

/** A first frame that only describes the file ("Xing" or "Info" tag) and holds no audio. */
function isTagFrame(bytes: Uint8Array, at: number, length: number): boolean {
  const text = new TextDecoder('latin1').decode(bytes.subarray(at, at + Math.min(length, 64)));
  return text.includes('Xing') || text.includes('Info');
}

/**
 * Calls `visit` with the offset of every whole audio frame that starts in [from, to): the file's
 * tags are passed over, and bytes that are not frames are skipped up to the next frame.
 */
export function eachAudioFrame(bytes: Uint8Array, from: number, to: number, visit: (at: number) => void): void {
  const fileStart = from === 0;
  let at = nextFrame(bytes, fileStart ? id3Length(bytes) : from);
  let first = fileStart;
  while (at >= 0 && at < to) {
    const length = frameLength(bytes, at);
    if (length === 0) {
      at = nextFrame(bytes, at + 1);
      continue;
    }
    if (at + length > bytes.length) break; // a frame cut off by the end of the file
    if (!(first && isTagFrame(bytes, at, length))) visit(at);
    first = false;
    at += length;
  }
}

/** Seconds of audio in the frames that start in [from, to). */
export function framesSeconds(bytes: Uint8Array, from: number, to: number): number {
  let seconds = 0;
  eachAudioFrame(bytes, from, to, (at) => {
    seconds += frameSamples(bytes, at) / sampleRateAt(bytes, at);
  });
  return seconds;
}
