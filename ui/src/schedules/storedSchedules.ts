import type { ScheduleEntry } from './types';

/**
 * The stored schedules as the view and the scheduler rely on them. An element without a text
 * id cannot be switched or removed, so it is dropped; in the others a member of the wrong type
 * counts as absent: an empty time never starts or stops, weekdays outside 0 to 6 never match,
 * and only the boolean true enables. Anything that is not an array gives no schedules.
 */
export function readSchedules(value: unknown): ScheduleEntry[] {
  if (!Array.isArray(value)) return [];
  const out: ScheduleEntry[] = [];
  for (const e of value) {
    if (typeof e !== 'object' || e === null || Array.isArray(e) || typeof e.id !== 'string') continue;
    const text = (v: unknown) => (typeof v === 'string' ? v : '');
    out.push({
      id: e.id,
      radioId: text(e.radioId),
      startTime: text(e.startTime),
      endTime: text(e.endTime),
      days: Array.isArray(e.days) ? e.days.filter((d: unknown): d is number => Number.isInteger(d) && (d as number) >= 0 && (d as number) <= 6) : [],
      enabled: e.enabled === true,
    });
  }
  return out;
}
