import { describe, expect, it } from 'vitest';
import { estimatePeaks } from './estimate';
import { frameLevelPeaks } from './frame_levels';
import stereo44k from './fixtures/levels-3s-192k.mp3?inline';

const file = () => {
  const bytes = Uint8Array.from(atob(stereo44k.slice(stereo44k.indexOf(',') + 1)), (c) => c.charCodeAt(0));
  return bytes.buffer;
};

/** A worker the page could create but that failed to load its script. */
function failingWorker(): Worker {
  const worker = { onmessage: null, onerror: null, terminate() {} } as unknown as Worker;
  worker.postMessage = () => queueMicrotask(() => void worker.onerror?.({} as ErrorEvent));
  return worker;
}

describe('the estimated waveform where no worker runs', () => {
  it.each([
    ['a worker cannot be created', (): Worker => {
      throw new Error('workers refused');
    }],
    ['the worker fails to load', failingWorker],
  ])('is read on the page when %s, the same as the worker would', async (_, start) => {
    const expected = frameLevelPeaks(file());
    const { file: back, peaks } = await estimatePeaks(file(), start);
    expect(peaks).toEqual(expected);
    expect(back.byteLength).toBe(file().byteLength);
  });
});
