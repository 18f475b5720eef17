import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { almostList, oddValue, storedText } from '../state/arbitraries.test-support';
import { KEYS, MemoryStore } from '../state/storage';
import { isEligibleStationId, loadStatistics, MAX_COUNT, recordStatistic, utcDate, type FailureKind, type StatisticEvent, type StationCounters } from './statistics';
import { statisticsDay, statisticsProblems } from './statistics.test-support';

const JAN_2024 = Date.UTC(2024, 0, 1);
const stationId = fc.oneof(
  fc.constantFrom('sds-rs', 'constructor', 'toString', 'hasOwnProperty', '__proto__', 'a'.repeat(100), 'a'.repeat(101), '-x', 'rádio', 'http://x/y'),
  fc.stringMatching(/^[A-Za-z0-9][A-Za-z0-9._-]{0,8}$/),
);
const moment = fc.oneof(
  { weight: 9, arbitrary: fc.integer({ min: JAN_2024, max: JAN_2024 + 50 * 86_400_000 }) },
  { weight: 1, arbitrary: fc.constantFrom(8.64e15, -8.64e15, 0, Number.NaN) },
);
const storedSummaries = fc.oneof(
  { weight: 5, arbitrary: almostList(statisticsDay, 16).map(storedText) },
  { weight: 1, arbitrary: fc.oneof(oddValue.map(storedText), fc.string()) },
);
const event = fc.tuple(fc.constantFrom<StatisticEvent>('selected', 'confirmedListening', 'failure'), fc.constantFrom<FailureKind>('network', 'format', 'decoder', 'other'));

function countOf(c: StationCounters, [kind, failure]: [StatisticEvent, FailureKind]): number {
  return kind === 'failure' ? c.failures[failure] : c[kind];
}

function ownCounters(days: ReturnType<typeof loadStatistics>, date: string, id: string): StationCounters | undefined {
  const day = days.find((d) => d.date === date);
  return day && Object.prototype.hasOwnProperty.call(day.stations, id) ? day.stations[id] : undefined;
}

describe('counting an event over any stored summaries', () => {
  it('stores exactly what it returns, well-formed, one more on the event\'s counter, the other days untouched', () => {
    fc.assert(
      fc.property(storedSummaries, stationId, event, moment, (text, id, ev, now) => {
        const store = new MemoryStore();
        store.setItem(KEYS.statistics, text);
        const before = loadStatistics(store);
        const after = recordStatistic(store, id, ev[0], ev[1], now);

        expect(statisticsProblems(after)).toEqual([]);
        if (!isEligibleStationId(id)) {
          expect(after).toEqual(before);
          expect(store.getItem(KEYS.statistics)).toBe(text); // nothing written
          return;
        }
        expect(loadStatistics(store)).toEqual(after);
        if (after.length === 0) expect(store.getItem(KEYS.statistics)).toBeNull();

        const date = utcDate(now);
        const was = ownCounters(before, date, id);
        const is = ownCounters(after, date, id);
        if (is) expect(countOf(is, ev)).toBe(Math.min(MAX_COUNT, (was ? countOf(was, ev) : 0) + 1));
        for (const day of after.filter((d) => d.date !== date)) expect(before).toContainEqual(day);
      }),
      { numRuns: 500 },
    );
  });

  it('an event is never lost while its day has room and fewer than 14 dates are kept', () => {
    fc.assert(
      fc.property(fc.array(statisticsDay, { maxLength: 5 }).map(storedText), stationId.filter(isEligibleStationId), event, fc.integer({ min: JAN_2024, max: JAN_2024 + 50 * 86_400_000 }), (text, id, ev, now) => {
        const store = new MemoryStore();
        store.setItem(KEYS.statistics, text);
        const was = ownCounters(loadStatistics(store), utcDate(now), id);
        const is = ownCounters(recordStatistic(store, id, ev[0], ev[1], now), utcDate(now), id);
        expect(is && countOf(is, ev)).toBe(Math.min(MAX_COUNT, (was ? countOf(was, ev) : 0) + 1));
      }),
      { numRuns: 300 },
    );
  });
});
