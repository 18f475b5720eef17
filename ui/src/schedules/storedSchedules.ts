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
  for (const item of value as unknown[]) {
    if (typeof item !== 'object' || item === null || Array.isArray(item)) continue;
    const e = item as Record<string, unknown>;
    if (typeof e.id !== 'string') continue;
    const text = (v: unknown) => (typeof v === 'string' ? v : '');
    out.push({
      id: e.id,
      radioId: text(e.radioId),
      startTime: text(e.startTime),
      endTime: text(e.endTime),
      days: Array.isArray(e.days) ? (e.days as unknown[]).filter((d): d is number => typeof d === 'number' && Number.isInteger(d) && d >= 0 && d <= 6) : [],
      enabled: e.enabled === true,
    });
  }
  return out;
}
