// A sketch of a long recording's waveform within a fraction of a second: an hour of MP3 takes
// seconds to arrive whole, but a few hundred small byte ranges spread over the file, one frame's
// gains from each, draw its shape at the width the editor first shows. The estimate from every
// frame replaces it as soon as the whole file is in.
import { gainPeaks, granuleGains } from './frame_levels';
import { bitrateAt, frameLength, id3Length, nextFrame } from './mp3_frames';
import type { Peaks } from './peaks';

/**
 * Places read. Each request costs far more than its bytes (10 ms and more on a loaded machine
 * beside a file on its way in), so a few places with a dozen frames each: a bar every few
 * pixels at the width the editor opens with.
 */
export const SKETCH_POINTS = 120;
/** Bytes read at each place: a dozen frames at 192 kbit/s, two at any bit rate. */
const PLACE_BYTES = 8192;
/** Requests under way at once, as many as a browser keeps open to one server. */
const AT_ONCE = 6;

/** Reads bytes [from, to) of the file, or null when that part cannot be read alone. */
export type ReadRange = (from: number, to: number) => Promise<Uint8Array | null>;

export function fetchRange(url: string): ReadRange {
  return async (from, to) => {
    try {
      // past the cache, which would take the requests for one address one at a time
      const response = await fetch(url, { cache: 'no-store', headers: { Range: `bytes=${from}-${to - 1}` } });
      // a server that ignores the range would send the whole file for every place
      if (response.status !== 206) {
        void response.body?.cancel();
        return null;
      }
      return new Uint8Array(await response.arrayBuffer());
    } catch {
      return null;
    }
  };
}

/**
 * The gain that stands for a place: the middle one of its granules (-1: silent, or no whole
 * frame). The loudest would often be a sharp attack, quantised far above the music around it.
 */
function placeGain(bytes: Uint8Array): number {
  const gains: number[] = [];
  let at = nextFrame(bytes, 0);
  for (let length = frameLength(bytes, at); at >= 0 && length > 0 && at + length <= bytes.length; length = frameLength(bytes, at)) {
    gains.push(...granuleGains(bytes, at));
    at += length;
  }
  return gains.length ? gains.sort((a, b) => a - b)[Math.floor(gains.length / 2)] : -1;
}

/**
 * The sketch of a constant-bit-rate MP3 of `size` bytes (what the recorder writes), or null
 * when its frames cannot be found or its ranges cannot be read. Its length is worked out from
 * the bit rate, close enough for a drawing that lasts a few seconds.
 */
export async function sketchPeaks(size: number, read: ReadRange, points = SKETCH_POINTS): Promise<Peaks | null> {
  // the tags in front are small, unless a cover is embedded
  const head = await read(0, 2 * PLACE_BYTES);
  if (!head) return null;
  const audioStart = id3Length(head);
  const first = audioStart + PLACE_BYTES <= head.length ? head.subarray(audioStart) : await read(audioStart, audioStart + PLACE_BYTES);
  const at = first ? nextFrame(first, 0) : -1;
  if (!first || at < 0) return null;
  const bytesPerSecond = (bitrateAt(first, at) * 1000) / 8;
  const audioBytes = size - audioStart - at;
  if (audioBytes < PLACE_BYTES * points) return null; // short files arrive whole in no time

  const gains = new Array<number>(points).fill(-1);
  let next = 0;
  let refused = false;
  const reader = async () => {
    while (next < points && !refused) {
      const i = next++;
      const from = audioStart + at + Math.floor((i * (audioBytes - PLACE_BYTES)) / points);
      const bytes = await read(from, from + PLACE_BYTES);
      if (!bytes) refused = true;
      if (bytes) gains[i] = placeGain(bytes);
    }
  };
  await Promise.all(Array.from({ length: AT_ONCE }, reader));
  return refused ? null : gainPeaks(gains, audioBytes / bytesPerSecond);
}
