import type { ScheduleEntry } from './types';
import { minutesOf } from './scheduler';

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

export const SCHEDULE_FORM_TEXTS = {
  noStart: 'Informe o horário de início.',
  noEnd: 'Informe o horário de término.',
  endIsStart: 'O término precisa ser diferente do início.',
} as const;

/**
 * Why the draft's times cannot be saved, per field: an entry without a start never records and
 * one without an end after its start would never stop. An end earlier than the start is fine:
 * that run ends on the next day.
 */
export function timeProblems(draft: ScheduleDraft): { startTime?: string; endTime?: string } {
  const start = minutesOf(draft.startTime);
  const end = minutesOf(draft.endTime);
  if (start === null) return end === null ? { startTime: SCHEDULE_FORM_TEXTS.noStart, endTime: SCHEDULE_FORM_TEXTS.noEnd } : { startTime: SCHEDULE_FORM_TEXTS.noStart };
  if (end === null) return { endTime: SCHEDULE_FORM_TEXTS.noEnd };
  return start === end ? { endTime: SCHEDULE_FORM_TEXTS.endIsStart } : {};
}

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
