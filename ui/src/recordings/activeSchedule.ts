// The schedule that started the running recording, kept in local storage with that recording's
// path: a page loaded during the recording (a reload, a second page, a crashed web process)
// still knows it is scheduled and stops it at the end of its run.

import type { TextStore } from '../state/storage';
import type { ActiveSchedule } from './types';

export const ACTIVE_SCHEDULE_KEY = 'ondalume.active-schedule.v1';

export function keepActiveSchedule(store: TextStore | undefined, path: string | null, schedule: ActiveSchedule | null): void {
  try {
    if (path !== null && schedule) store?.setItem(ACTIVE_SCHEDULE_KEY, JSON.stringify({ path, ...schedule }));
    else store?.removeItem(ACTIVE_SCHEDULE_KEY);
  } catch {
    // storage full or refused: the recording simply is not known as scheduled after a reload
  }
}

/** The kept schedule of the recording at `path`; null for another recording or anything unreadable. */
export function keptActiveSchedule(store: TextStore | undefined, path: string): ActiveSchedule | null {
  try {
    const v: unknown = JSON.parse(store?.getItem(ACTIVE_SCHEDULE_KEY) ?? 'null');
    if (typeof v !== 'object' || v === null) return null;
    const r = v as Record<string, unknown>;
    if (r.path !== path || typeof r.id !== 'string' || typeof r.endTime !== 'string' || typeof r.endsAt !== 'number') return null;
    return { id: r.id, endTime: r.endTime, endsAt: r.endsAt };
  } catch {
    return null;
  }
}
