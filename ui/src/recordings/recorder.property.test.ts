import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { almostList, almostRecord, anyValue, parsed, shortText } from '../state/arbitraries.test-support';
import type { CommandName, Invoke } from '../shell/commands';
import { recordingSignals } from './fakes.test-support';
import { formatFileSize } from './format';
import { Recorder, readRecordingList } from './recorder';
import type { RecordingInfo } from './types';

const PATHS = ['/rec/a.mp3', '/rec/b.mp3', '/rec/c.mp3'];
const FIELDS = {
  name: shortText.map((t) => `${t}.mp3`),
  path: fc.constantFrom(...PATHS),
  size: fc.nat(),
  modifiedAt: fc.constantFrom('10/05/2025 08:30', ''),
};
const validInfo = fc.record(FIELDS);
const listing = fc.oneof({ weight: 5, arbitrary: almostList(almostRecord(FIELDS), 12).map(parsed) }, { weight: 1, arbitrary: anyValue });

function isInfo(e: RecordingInfo): boolean {
  return typeof e.name === 'string' && typeof e.path === 'string' && Number.isFinite(e.size) && e.size >= 0 && typeof e.modifiedAt === 'string';
}

describe('reading the recordings listing from the backend', () => {
  it('gives well-formed recordings whose sizes read as text, keeping the well-formed ones as they came', () => {
    fc.assert(
      fc.property(listing, fc.array(validInfo, { maxLength: 6 }), (answer, valid) => {
        const list = readRecordingList(answer);
        expect(list.every(isInfo)).toBe(true);
        for (const e of list) expect(formatFileSize(e.size)).not.toMatch(/NaN|Infinity|-/);
        expect(readRecordingList(valid)).toEqual(valid);
      }),
      { numRuns: 500 },
    );
  });

  it('a refresh over any answer keeps the playback of a listed file and stops that of a vanished one', async () => {
    await fc.assert(
      fc.asyncProperty(listing, fc.constantFrom(...PATHS), async (answer, playing) => {
        const s = recordingSignals();
        let stopped: boolean;
        const recorder = new Recorder(s, {
          backend: { invoke: (async (cmd: CommandName) => (cmd === 'list_recordings' ? answer : null)) as Invoke, pickFolder: async () => null },
          notify: () => {},
          confirm: () => true,
          now: () => 0,
          errorText: String,
          playbackPath: () => playing,
          stopRecordingPlayback: () => void (stopped = true),
        });
        try {
          stopped = false;
          await recorder.refreshRecordings();
        } finally {
          recorder.dispose();
        }
        expect(s.recordings.value.every(isInfo)).toBe(true);
        const listed = Array.isArray(answer) && answer.some((e: unknown) => !!e && typeof e === 'object' && (e as Record<string, unknown>).path === playing && typeof (e as Record<string, unknown>).name === 'string');
        expect(stopped).toBe(!listed);
      }),
      { numRuns: 300 },
    );
  });
});
