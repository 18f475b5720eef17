// A first picture of a long recording in a fraction of a second, before the real decode has
// finished: every MP3 granule (576 samples) carries, in its side information, the global gain
// its spectrum was quantised with and how many bits it used. The encoder raises the gain with
// the signal's level, and spends no bits on silence, so the gain alone draws the recording's
// loudness, granule by granule, without decoding a single sample.

import { eachAudioFrame, isMpeg1, SAMPLES_PER_GRANULE, sampleRateAt } from './mp3_frames';
import type { Peaks } from './peaks';

/** Gain steps are 1.5 dB: amplitude doubles every 4 steps. */
const GAIN_STEPS_PER_DOUBLING = 4;

/** Reads bits most significant first from a byte offset. */
class BitReader {
  private bit = 0;
  constructor(
    private readonly bytes: Uint8Array,
    private readonly at: number,
  ) {}

  read(count: number): number {
    let value = 0;
    for (let i = 0; i < count; i++, this.bit++) {
      const byte = this.bytes[this.at + (this.bit >> 3)];
      value = (value << 1) | ((byte >> (7 - (this.bit & 7))) & 1);
    }
    return value;
  }

  skip(count: number): void {
    this.bit += count;
  }
}

interface Granule {
  bits: number;
  gain: number;
}

/** The gain of each granule of the frame at `at`; -1 for a silent one (no bits spent). */
export function granuleGains(bytes: Uint8Array, at: number): number[] {
  return frameGranules(bytes, at).map((granule) => (granule.bits > 0 ? granule.gain : -1));
}

/**
 * The granules of the frame at `at`, each as the loudest of its channels: MPEG 1 frames hold
 * two granules, MPEG 2 and 2.5 frames one.
 */
function frameGranules(bytes: Uint8Array, at: number): Granule[] {
  const mpeg1 = isMpeg1(bytes, at);
  const crc = (bytes[at + 1] & 1) === 0;
  const channels = bytes[at + 3] >> 6 === 3 ? 1 : 2;
  const side = new BitReader(bytes, at + 4 + (crc ? 2 : 0));
  if (mpeg1) side.skip(9 + (channels === 1 ? 5 : 3) + 4 * channels);
  else side.skip(8 + (channels === 1 ? 1 : 2));
  const granules: Granule[] = [];
  for (let g = 0; g < (mpeg1 ? 2 : 1); g++) {
    const loudest: Granule = { bits: 0, gain: 0 };
    for (let c = 0; c < channels; c++) {
      const bits = side.read(12);
      side.skip(9); // big values
      const gain = side.read(8);
      side.skip(mpeg1 ? 4 + 1 + 22 + 3 : 9 + 1 + 22 + 2);
      if (bits > 0 && gain > loudest.gain) Object.assign(loudest, { bits, gain });
    }
    granules.push(loudest);
  }
  return granules;
}

/**
 * The gain that stands for full scale: the one only a tenth of the sounding granules exceed. A few
 * granules at sharp attacks are quantised with a gain far above the music around them; scaled
 * to those, everything else would be drawn flat.
 */
function loudGain(gains: readonly number[]): number {
  const counts = new Array<number>(256).fill(0);
  let sounding = 0;
  for (const gain of gains)
    if (gain >= 0) {
      counts[gain]++;
      sounding++;
    }
  let above = 0;
  for (let gain = 255; gain > 0; gain--) {
    above += counts[gain];
    if (above > sounding / 10) return gain;
  }
  return 0;
}

/**
 * Peaks from granule gains (-1: silent), one (max, min) pair each, on a scale where the loud
 * granules are 1; null when there are none.
 */
export function gainPeaks(gains: readonly number[], duration: number): Peaks | null {
  if (gains.length === 0) return null;
  const loudest = loudGain(gains);
  const data = new Float32Array(gains.length * 2);
  gains.forEach((gain, i) => {
    const level = gain < 0 ? 0 : Math.min(1, 2 ** ((gain - loudest) / GAIN_STEPS_PER_DOUBLING));
    data[2 * i] = level;
    data[2 * i + 1] = -level;
  });
  return { data, duration };
}

/**
 * Estimated peaks of an MP3, one (max, min) pair per granule; null when no MP3 frames are
 * found.
 */
export function frameLevelPeaks(file: ArrayBuffer): Peaks | null {
  const bytes = new Uint8Array(file);
  const gains: number[] = [];
  let seconds = 0;
  eachAudioFrame(bytes, 0, bytes.length, (at) => {
    const rate = sampleRateAt(bytes, at);
    for (const gain of granuleGains(bytes, at)) {
      gains.push(gain);
      seconds += SAMPLES_PER_GRANULE / rate;
    }
  });
  return gainPeaks(gains, seconds);
}
