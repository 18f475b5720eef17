import { describe, expect, it } from 'vitest';
import { orderedSender } from './orderedSender';

describe('orderedSender', () => {
  it('lets one send finish before the next starts, and the last one carries the latest state', async () => {
    let state = 0;
    let inFlight = 0;
    let overlapped = false;
    const sent: number[] = [];
    // the first sends are the slowest: unordered, they would arrive after the later ones
    const delays = [30, 20, 10, 0];
    const trigger = orderedSender(async () => {
      overlapped ||= inFlight > 0;
      inFlight++;
      const value = state;
      await new Promise((r) => setTimeout(r, delays[sent.length] ?? 0));
      sent.push(value);
      inFlight--;
    });
    const done = [1, 2, 3, 4].map((v) => {
      state = v;
      return trigger();
    });
    await Promise.all(done);
    expect(overlapped).toBe(false);
    expect(sent[sent.length - 1]).toBe(4);
    expect(sent).toEqual([...sent].sort((a, b) => a - b));
  });

  it('goes on after a failed send', async () => {
    const sent: string[] = [];
    let fail = true;
    const trigger = orderedSender(async () => {
      if (fail) {
        fail = false;
        throw new Error('shell gone');
      }
      sent.push('ok');
    });
    await trigger();
    await trigger();
    expect(sent).toEqual(['ok']);
  });
});
