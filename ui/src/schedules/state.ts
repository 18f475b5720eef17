import { computed, signal } from '@preact/signals';
import type { StateInputs } from '../core/context';
import { KEYS, readStoredJson } from '../state/storage';
import { readSchedules } from './storedSchedules';
import type { ScheduleEntry } from './types';

/** The weekly recording schedules as stored, and whether the form to add one is open. */
export function schedulesState({ store }: StateInputs) {
  const schedules = signal<ScheduleEntry[]>(readSchedules(readStoredJson<unknown>(KEYS.schedules, [], store)));
  return {
    schedules,
    enabledScheduleCount: computed(() => schedules.value.filter((s) => s.enabled).length),
    scheduleFormOpen: signal(false),
  };
}

type SchedulesState = ReturnType<typeof schedulesState>;
declare module '../core/context' {
  interface AppState extends SchedulesState {}
}
