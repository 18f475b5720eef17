import type { ScheduleEntry } from '../state/types';

/** Short weekday names, 0 = Sunday. */
export const DAY_NAMES = ['Dom', 'Seg', 'Ter', 'Qua', 'Qui', 'Sex', 'Sab'] as const;

export const WEEKDAYS = [1, 2, 3, 4, 5];

/** Adds the day or removes it; the result stays ascending. */
export function toggleDay(days: readonly number[], day: number): number[] {
  return days.includes(day) ? days.filter((d) => d !== day) : [...days, day].sort((x, y) => x - y);
}

/** The days in their stored order: "Seg, Ter, Qua, Qui, Sex". */
export function formatDays(days: readonly number[]): string {
  return days.map((d) => DAY_NAMES[d] ?? '').join(', ');
}

export interface ScheduleDraft {
  startTime: string;
  endTime: string;
  days: number[];
}

export const INITIAL_DRAFT: ScheduleDraft = { startTime: '22:00', endTime: '23:00', days: WEEKDAYS };

export function createSchedule(draft: ScheduleDraft, radioId: string, now: number): ScheduleEntry {
  return {
    id: `schedule-${now}`,
    radioId,
    startTime: draft.startTime,
    endTime: draft.endTime,
    days: [...draft.days],
    enabled: true,
  };
}
