import { signal } from '@preact/signals';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { station } from '../recordings/fakes.test-support';
import type { ActiveSchedule } from '../recordings/types';
import { almostList, almostRecord, anyValue, parsed, storedText } from '../state/arbitraries.test-support';
import { createAppState } from '../app/appState';
import { KEYS, MemoryStore } from '../state/storage';
import { formatDays } from './days';
import { minuteText, runEnd, Scheduler } from './scheduler';
import { readSchedules } from './storedSchedules';

// few distinct minutes, so that damaged and well-formed schedules often share one
const time = fc.constantFrom('22:00', '23:00', '00:30');
const FIELDS = {
  id: fc.string({ minLength: 1, maxLength: 6 }).map((t) => `schedule-${t}`),
  radioId: fc.constantFrom('nova', 'removida'),
  startTime: fc.oneof(time, fc.constant('')),
  endTime: time,
  days: fc.uniqueArray(fc.integer({ min: 0, max: 6 }), { maxLength: 7 }).map((d) => d.sort()),
  enabled: fc.boolean(),
};
const validSchedule = fc.record(FIELDS);
const storedSchedules = almostList(almostRecord(FIELDS), 20);

function isSchedule(e: unknown): boolean {
  if (typeof e !== 'object' || e === null) return false;
  const r = e as Record<string, unknown>;
  return (
    ['id', 'radioId', 'startTime', 'endTime'].every((k) => typeof r[k] === 'string') &&
    Array.isArray(r.days) &&
    r.days.every((d) => Number.isInteger(d) && d >= 0 && d <= 6) &&
    typeof r.enabled === 'boolean'
  );
}

function stateWith(storedSchedulesText: string) {
  const store = new MemoryStore();
  store.setItem(KEYS.schedules, storedSchedulesText);
  return createAppState(store, 0, 'https://api.example');
}

/** Runs one scheduler check at `now` over the state's schedules; returns the starts it made. */
async function startsAt(s: ReturnType<typeof stateWith>, now: Date): Promise<ActiveSchedule[]> {
  const started: ActiveSchedule[] = [];
  const scheduler = new Scheduler(
    { ...s, catalogue: signal([station('nova')]), activeSchedule: signal<ActiveSchedule | null>(null) },
    { recordStation: async (_st, d) => void started.push(d), finishRecording: async () => {}, now: () => now },
  );
  try {
    await scheduler.check();
    await new Promise((done) => setTimeout(done, 0)); // the check the constructor began
  } finally {
    scheduler.dispose();
  }
  return started;
}

describe('loading the stored schedules', () => {
  it('gives well-formed schedules for any stored value, and loads its own written text unchanged', () => {
    fc.assert(
      fc.property(fc.oneof(storedSchedules.map(parsed), anyValue), (stored) => {
        const loaded = readSchedules(stored);
        expect(loaded.every(isSchedule)).toBe(true);
        for (const e of loaded) expect(typeof formatDays(e.days)).toBe('string');
        const written = JSON.stringify(loaded);
        expect(JSON.stringify(readSchedules(JSON.parse(written)))).toBe(written);
      }),
      { numRuns: 500 },
    );
  });

  it("keeps the user's well-formed schedules exactly, in their order", () => {
    fc.assert(
      fc.property(fc.array(validSchedule, { maxLength: 10 }), (list) => {
        expect(readSchedules(parsed(list))).toEqual(list);
      }),
      { numRuns: 300 },
    );
  });
});

describe('the scheduler over the schedules the state holder loaded', () => {
  it('a stored null before a due schedule neither breaks the check nor keeps the schedule from starting', async () => {
    const s = stateWith('[null,{"id":"schedule-1","radioId":"nova","startTime":"22:00","endTime":"23:00","days":[1],"enabled":true}]');
    expect(await startsAt(s, new Date(2024, 0, 1, 22, 0, 5))).toEqual([{ id: 'schedule-1', endTime: '23:00', endsAt: new Date(2024, 0, 1, 23, 0).getTime() }]);
  });

  const moment = fc
    .tuple(fc.integer({ min: 0, max: 3650 }), time)
    .map(([day, hm]) => new Date(2020, 0, 1 + day, Number(hm.slice(0, 2)), Number(hm.slice(3)), 20));

  it('starts the first due schedule whatever damaged ones precede it, and badges only enabled ones', async () => {
    await fc.assert(
      fc.asyncProperty(storedSchedules, validSchedule, moment, async (stored, due, now) => {
        const entry = { ...due, radioId: 'nova', startTime: minuteText(now), days: [now.getDay()], enabled: true };
        const s = stateWith(storedText([...stored, entry]));
        expect(s.schedules.value.every(isSchedule)).toBe(true);
        expect(s.enabledScheduleCount.value).toBe(s.schedules.value.filter((e) => e.enabled).length);
        // The rule applied to the raw stored list: the first element with a text id, enabled, due
        // now and with an end after its start decides, and it starts only when its station exists.
        const dueNow = (e: unknown): e is typeof entry => {
          const r = (typeof e === 'object' && e !== null ? e : {}) as Record<string, unknown>;
          return (
            typeof r.id === 'string' &&
            r.enabled === true &&
            r.startTime === minuteText(now) &&
            Array.isArray(r.days) &&
            r.days.includes(now.getDay()) &&
            runEnd(now, minuteText(now), typeof r.endTime === 'string' ? r.endTime : '') !== null
          );
        };
        const first = (parsed(stored) as unknown[]).concat(entry).find(dueNow);
        const started = first ? [{ id: first.id, endTime: first.endTime, endsAt: runEnd(now, first.startTime, first.endTime) }] : [];
        expect(await startsAt(s, now)).toEqual(first?.radioId === 'nova' ? started : []);
      }),
      { numRuns: 300 },
    );
  });
});
