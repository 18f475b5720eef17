import { describe, expect, it } from 'vitest';
import { KEYS, MemoryStore } from '../state/storage';
import { failureKindOf, isEligibleStationId, loadStatistics, normalizeStatistics, recordStatistic, utcDate } from './statistics';

const zero = { selected: 0, confirmedListening: 0, failures: { network: 0, format: 0, decoder: 0, other: 0 } };

function storeWith(value: unknown): MemoryStore {
  const store = new MemoryStore();
  store.setItem(KEYS.statistics, typeof value === 'string' ? value : JSON.stringify(value));
  return store;
}

describe('station ids that may be counted', () => {
  it.each([
    ['sds-rs', true],
    ['9a.b_c-d', true],
    ['a'.repeat(100), true],
    ['a'.repeat(101), false],
    ['', false],
    ['-leading', false],
    ['.hidden', false],
    ['rádio', false],
    ['with space', false],
    ['http://x/y', false],
  ])('%j → %s', (id, ok) => expect(isEligibleStationId(id)).toBe(ok));
});

describe('normalising stored summaries', () => {
  it('drops malformed days and stations element by element and clamps counters', () => {
    const days = normalizeStatistics([
      { date: '2024-1-05', stations: { a: {} } }, // one-digit month
      { date: '2024-01-06', stations: [] },
      'junk',
      { date: '2024-01-07', stations: { 'bad id': { selected: 3 } } }, // left without stations
      {
        date: '2024-01-04',
        stations: {
          a: { selected: 20000, confirmedListening: -4, failures: { network: 2.5, format: '3', decoder: 7, other: null } },
          b: 'not an object',
          c: { selected: 1, failures: 'nope' },
        },
      },
    ]);
    expect(days).toEqual([
      {
        date: '2024-01-04',
        stations: {
          a: { selected: 10000, confirmedListening: 0, failures: { network: 0, format: 0, decoder: 7, other: 0 } },
          b: zero,
          c: { ...zero, selected: 1 },
        },
      },
    ]);
  });

  it('sorts by date and keeps the 14 most recent, and the first 500 stations of a day', () => {
    const dates = Array.from({ length: 15 }, (_, i) => `2024-02-${String(15 - i).padStart(2, '0')}`);
    const days = normalizeStatistics(dates.map((date) => ({ date, stations: { a: {} } })));
    expect(days.map((d) => d.date)).toEqual(dates.slice(0, 14).reverse());

    const many = Object.fromEntries(Array.from({ length: 501 }, (_, i) => [`s${i}`, {}]));
    const [day] = normalizeStatistics([{ date: '2024-02-01', stations: { '!': {}, ...many } }]);
    expect(Object.keys(day.stations)).toHaveLength(500);
    expect(Object.keys(day.stations).at(-1)).toBe('s499');
  });

  it.each(['not json', '{"date":"2024-01-01"}', '', 'null'])('unreadable text %j loads as no summaries', (raw) => {
    expect(loadStatistics(storeWith(raw))).toEqual([]);
  });
});

describe('recording an event', () => {
  const at = (iso: string) => Date.parse(iso);

  it('files an evening event in Brazil under the next UTC date', () => {
    const store = new MemoryStore();
    recordStatistic(store, 'sds-rs', 'selected', 'other', at('2024-03-10T22:30:00-03:00'));
    expect(utcDate(at('2024-03-10T22:30:00-03:00'))).toBe('2024-03-11');
    expect(JSON.parse(store.getItem(KEYS.statistics) as string)).toEqual([
      { date: '2024-03-11', stations: { 'sds-rs': { ...zero, selected: 1 } } },
    ]);
  });

  it('adds to the right counter, keeps station order and saturates at 10000', () => {
    const store = storeWith([
      { date: '2024-03-11', stations: { b: { ...zero, confirmedListening: 10000 } } },
    ]);
    const t = at('2024-03-11T12:00:00Z');
    recordStatistic(store, 'a', 'failure', 'network', t);
    recordStatistic(store, 'a', 'failure', undefined, t);
    recordStatistic(store, 'b', 'confirmedListening', 'other', t);
    const [day] = loadStatistics(store);
    expect(Object.keys(day.stations)).toEqual(['b', 'a']);
    expect(day.stations.a.failures).toEqual({ network: 1, format: 0, decoder: 0, other: 1 });
    expect(day.stations.b.confirmedListening).toBe(10000);
  });

  it('never writes an ineligible id, and leaves the key absent when nothing is kept', () => {
    const store = new MemoryStore();
    expect(recordStatistic(store, 'https://stream.example/a.mp3', 'selected')).toEqual([]);
    expect(store.getItem(KEYS.statistics)).toBeNull();
  });

  it('a 15th date pushes out the oldest; a new station on a full day is not kept', () => {
    const stations = Object.fromEntries(Array.from({ length: 500 }, (_, i) => [`s${i}`, zero]));
    const old: { date: string; stations: Record<string, unknown> }[] = Array.from({ length: 14 }, (_, i) => ({ date: `2024-01-${String(i + 1).padStart(2, '0')}`, stations: { a: zero } }));
    old[13].stations = stations;
    const store = storeWith(old);
    recordStatistic(store, 'newcomer', 'selected', 'other', at('2024-01-14T10:00:00Z'));
    expect(loadStatistics(store)[13].stations.newcomer).toBeUndefined();
    const days = recordStatistic(store, 'a', 'selected', 'other', at('2024-01-20T10:00:00Z'));
    expect(days.map((d) => d.date)).toHaveLength(14);
    expect(days[0].date).toBe('2024-01-02');
    expect(days[13].date).toBe('2024-01-20');
  });

  it('overwrites damaged text with the new event', () => {
    const store = storeWith('{oops');
    recordStatistic(store, 'a', 'selected', 'other', at('2024-01-01T00:00:00Z'));
    expect(loadStatistics(store)).toEqual([{ date: '2024-01-01', stations: { a: { ...zero, selected: 1 } } }]);
  });
});

describe('failure kinds', () => {
  it.each([
    [{ code: 2 }, 'network'],
    [{ code: 4 }, 'format'],
    [{ code: 3 }, 'decoder'],
    [{ code: 1 }, 'other'],
    [null, 'other'],
    [new DOMException('no supported source', 'NotSupportedError'), 'other'],
  ])('%o → %s', (error, kind) => expect(failureKindOf(error)).toBe(kind));
});
