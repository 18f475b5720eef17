import { describe, expect, it } from 'vitest';
import { frameLevelPeaks } from './frame_levels';
// One second of silence, one of a 440 Hz tone at 0.9 of full scale, one at 0.03 (30 times
// quieter), as FFmpeg writes them: with an ID3 tag and an Info frame in front.
// ffmpeg -f lavfi -i "aevalsrc='if(lt(t,1),0,if(lt(t,2),0.9,0.03))*sin(2*PI*440*t)':s=44100:d=3" -ac 2 -c:a libmp3lame -b:a 192k
import stereo44k from './fixtures/levels-3s-192k.mp3?inline';
// the same at 22 050 Hz, mono, 32 kbit/s: MPEG 2 frames of one granule each
import mono22k from './fixtures/levels-3s-22k-mono.mp3?inline';

const bytesOf = (inline: string) => Uint8Array.from(atob(inline.slice(inline.indexOf(',') + 1)), (c) => c.charCodeAt(0));
const buffer = (bytes: Uint8Array) => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

describe.each([
  ['MPEG 1, stereo, 44.1 kHz', stereo44k],
  ['MPEG 2, mono, 22.05 kHz', mono22k],
])('frameLevelPeaks of %s', (_, inline) => {
  const bytes = bytesOf(inline);
  const peaks = frameLevelPeaks(buffer(bytes))!;
  const perSecond = peaks.data.length / 2 / peaks.duration;
  const levels = (from: number, to: number) => {
    const out: number[] = [];
    for (let i = Math.ceil(from * perSecond); i < to * perSecond; i++) out.push(peaks.data[2 * i]);
    return out;
  };

  it('lasts as long as the audio, with symmetric pairs', () => {
    expect(peaks.duration).toBeGreaterThan(2.95);
    expect(peaks.duration).toBeLessThan(3.1);
    for (let i = 0; i < peaks.data.length; i += 2) expect(peaks.data[i + 1]).toBe(-peaks.data[i]);
  });

  it('draws silence flat, the loud second near full scale and the quiet one far below it', () => {
    expect(Math.max(...levels(0.1, 0.9))).toBe(0);
    const loud = median(levels(1.1, 1.9));
    const quiet = median(levels(2.1, 2.9));
    expect(loud).toBeGreaterThan(0.5);
    expect(loud).toBeLessThanOrEqual(1);
    // the tone is 30 times quieter: the estimate stays within a factor of 3 of that
    expect(loud / quiet).toBeGreaterThan(10);
    expect(loud / quiet).toBeLessThan(90);
  });

  it('reads a file cut in the middle of a frame up to the cut', () => {
    const half = frameLevelPeaks(buffer(bytes.subarray(0, Math.floor(bytes.length / 2) + 7)))!;
    expect(half.duration).toBeGreaterThan(peaks.duration / 2 - 0.1);
    expect(half.duration).toBeLessThan(peaks.duration / 2 + 0.1);
  });
});

it('finds nothing in bytes that are not MP3', () => {
  expect(frameLevelPeaks(new ArrayBuffer(0))).toBeNull();
  expect(frameLevelPeaks(buffer(new TextEncoder().encode('<html>not a recording</html>'.repeat(200))))).toBeNull();
  expect(frameLevelPeaks(buffer(new Uint8Array(40_000).fill(0xff)))).toBeNull();
});
