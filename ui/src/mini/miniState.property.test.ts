import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { almostRecord, anyValue, finiteNumber, parsed, shortText } from '../state/arbitraries.test-support';
import { handleMiniAction, readMiniState, type MiniActionTarget, type MiniPlayerState } from './miniState';

const FIELDS = { name: shortText, logo: shortText, metadata: shortText, playing: fc.boolean(), loading: fc.boolean(), volume: fc.double({ min: 0, max: 1, noNaN: true }) };
const payload = fc.oneof({ weight: 4, arbitrary: almostRecord(FIELDS).map(parsed) }, { weight: 1, arbitrary: anyValue });

describe('the state the mini window receives', () => {
  it('reads any payload as a state it can show, and reads a state it was sent unchanged', () => {
    fc.assert(
      fc.property(payload, fc.record(FIELDS), (received, sent: MiniPlayerState) => {
        const shown = readMiniState(received);
        expect(['name', 'logo', 'metadata'].every((k) => typeof shown[k as keyof MiniPlayerState] === 'string')).toBe(true);
        expect([typeof shown.playing, typeof shown.loading]).toEqual(['boolean', 'boolean']);
        expect(shown.volume >= 0 && shown.volume <= 1).toBe(true);
        expect(readMiniState(JSON.parse(JSON.stringify(sent)))).toEqual(parsed(sent));
      }),
      { numRuns: 500 },
    );
  });
});

describe('the controls the main window receives', () => {
  it('answers any relayed control with at most one action, and sets only a volume from 0 to 1', () => {
    fc.assert(
      fc.property(
        fc.oneof(fc.constantFrom('snapshot', 'toggle', 'stop', 'next', 'previous', 'volume', 'pin', 'open', 'hide', '__proto__', 'constructor'), anyValue),
        fc.oneof(finiteNumber, anyValue),
        (action, value) => {
          const calls: unknown[] = [];
          const target: MiniActionTarget = {
            publish: () => calls.push('publish'),
            togglePlayback: () => calls.push('toggle'),
            stopPlayback: () => calls.push('stop'),
            stepStation: (d) => calls.push(d),
            setVolume: (v) => calls.push(v),
          };
          handleMiniAction(target, action, value);
          expect(calls.length).toBeLessThanOrEqual(1);
          if (action !== 'volume') return;
          expect(calls).toEqual(typeof value === 'number' && Number.isFinite(value) ? [Math.min(1, Math.max(0, value))] : []);
        },
      ),
      { numRuns: 500 },
    );
  });
});
