// Random stored listening summaries and the shape every loaded summary must have.

import fc from 'fast-check';
import { almostRecord, shortText } from '../state/arbitraries.test-support';
import { isEligibleStationId, MAX_COUNT, MAX_DAYS, MAX_STATIONS_PER_DAY, type StatisticsDay } from './statistics';

export const counters = almostRecord({
  selected: fc.nat(12_000),
  confirmedListening: fc.nat(12_000),
  failures: almostRecord({ network: fc.nat(9), format: fc.nat(9), decoder: fc.nat(9), other: fc.nat(9) }),
});
export const statisticsDay = almostRecord({
  date: fc.oneof(
    fc.date({ noInvalidDate: true, min: new Date(2024, 0, 1), max: new Date(2024, 1, 20) }).map((d) => d.toISOString().slice(0, 10)),
    fc.constantFrom('2024-1-05', '2024-01-05T00:00', ''),
  ),
  stations: fc.dictionary(fc.oneof(fc.constantFrom('sds-rs', 'constructor', 'toString', '__proto__', '-x', 'rádio'), shortText), counters, { maxKeys: 8 }),
});

/** What is wrong with loaded summaries; empty when nothing. */
export function statisticsProblems(days: StatisticsDay[]): string[] {
  const p: string[] = [];
  if (days.length > MAX_DAYS) p.push('too many days');
  days.forEach((d, i) => {
    if (!/^\d{4}-\d{2}-\d{2}$/.test(d.date)) p.push(`bad date ${d.date}`);
    if (i > 0 && days[i - 1].date > d.date) p.push('dates out of order');
    const ids = Object.keys(d.stations);
    if (ids.length < 1 || ids.length > MAX_STATIONS_PER_DAY) p.push(`${ids.length} stations`);
    for (const id of ids) {
      if (!isEligibleStationId(id)) p.push(`ineligible id ${String(id)}`);
      const c = d.stations[id];
      for (const n of [c.selected, c.confirmedListening, c.failures.network, c.failures.format, c.failures.decoder, c.failures.other])
        if (!Number.isInteger(n) || n < 0 || n > MAX_COUNT) p.push(`counter ${String(n)}`);
    }
  });
  return p;
}
