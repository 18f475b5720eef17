import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { almostRecord, finiteNumber, parsed } from '../state/arbitraries.test-support';
import type { UpdateEvent } from '../shell/bridge';
import { DownloadProgress } from './updateFlow';

const eventOf = (name: string) =>
  fc
    .record({ data: almostRecord({ contentLength: fc.oneof(fc.nat(), fc.constant(null)), chunkLength: fc.oneof(fc.nat(5000), finiteNumber) }) }, { requiredKeys: [] })
    .map((e) => parsed({ event: name, ...e }) as UpdateEvent);

/** One download as the shell relays it: a start, chunks, perhaps the finish; sizes of any JSON value. */
const download = fc
  .tuple(eventOf('Started'), fc.array(eventOf('Progress'), { maxLength: 40 }), fc.option(eventOf('Finished')))
  .map(([start, chunks, finish]) => [start, ...chunks, ...(finish ? [finish] : [])]);

describe('download progress over any relayed download', () => {
  it('shows no percent or a whole one from 0 to 100 that never falls back, and 100 only once finished', () => {
    fc.assert(
      fc.property(download, (events) => {
        const progress = new DownloadProgress();
        let shown: number | undefined = 0;
        let finished = false;
        for (const e of events) {
          const next = progress.apply(e, shown);
          finished ||= e.event === 'Finished';
          if (next !== undefined) {
            expect(Number.isInteger(next) && next >= 0 && next <= 100).toBe(true);
            if (next === 100) expect(finished).toBe(true);
            if (shown !== undefined) expect(next).toBeGreaterThanOrEqual(shown);
          }
          shown = next;
        }
      }),
      { numRuns: 500 },
    );
  });
});
