import { describe, expect, it } from 'vitest';
import { createSchedule, formatDays, INITIAL_DRAFT, SCHEDULE_FORM_TEXTS as T, timeProblems, toggleDay } from './days';

describe('schedule days', () => {
  it('keep the selection ascending whatever the order of presses', () => {
    let days: number[] = [];
    for (const d of [6, 0, 3]) days = toggleDay(days, d);
    expect(days).toEqual([0, 3, 6]);
    expect(toggleDay(days, 3)).toEqual([0, 6]);
  });

  it.each([
    [[1, 2, 3, 4, 5], 'Seg, Ter, Qua, Qui, Sex'],
    [[0, 6], 'Dom, Sab'],
    [[], ''],
  ])('%j reads "%s"', (days, text) => {
    expect(formatDays(days)).toBe(text);
  });

  it('a new entry is enabled, named by its creation time, and keeps the times as typed', () => {
    const e = createSchedule({ ...INITIAL_DRAFT, endTime: '' }, 'nova', 1767740400000);
    expect(e).toEqual({ id: 'schedule-1767740400000', radioId: 'nova', startTime: '22:00', endTime: '', days: [1, 2, 3, 4, 5], enabled: true });
  });
});

describe('the schedule form refuses times it could never keep', () => {
  it.each([
    ['22:00', '23:00', {}],
    ['23:30', '00:30', {}],
    ['22:00', '', { endTime: T.noEnd }],
    ['22:00', '22:00', { endTime: T.endIsStart }],
    ['', '23:00', { startTime: T.noStart }],
    ['', '', { startTime: T.noStart, endTime: T.noEnd }],
  ])('%s até %s', (startTime, endTime, problems) => {
    expect(timeProblems({ ...INITIAL_DRAFT, startTime, endTime })).toEqual(problems);
  });
});
