// Starts and stops recordings on the weekly schedules. A check runs at once, then every 15 s,
// and again at once after any change the outcome depends on, so a recording that stops in a
// minute in which another schedule begins hands over within that minute.

import { effect, type Signal } from '@preact/signals';
import type { ActiveSchedule } from '../recordings/types';
import type { AppSettings } from '../state/settings';
import type { RecordingStatus } from '../recordings/types';
import type { ScheduleEntry } from './types';
import type { RadioEntry } from '../stations/types';

export const CHECK_MS = 15_000;

const pad2 = (n: number) => String(n).padStart(2, '0');

/** The local minute in the form of a time field: "22:00". */
export function minuteText(d: Date): string {
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

function localDate(d: Date): string {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** Minutes since midnight of a time field's "HH:MM"; null for anything else (an emptied field). */
export function minutesOf(time: string): number | null {
  const m = /^(\d{2}):(\d{2})$/.exec(time);
  if (!m) return null;
  const h = Number(m[1]);
  const min = Number(m[2]);
  return h < 24 && min < 60 ? h * 60 + min : null;
}

/**
 * When the run that starts at `start` ends: `endTime` on the same day, or on the next day when
 * it is earlier than `startTime` (a run past midnight). Null when the entry has no end after its
 * start: an empty end, or one equal to the start.
 */
export function runEnd(start: Date, startTime: string, endTime: string): number | null {
  const from = minutesOf(startTime);
  const to = minutesOf(endTime);
  if (from === null || to === null || to === from) return null;
  const end = new Date(start.getFullYear(), start.getMonth(), start.getDate(), Math.floor(to / 60), to % 60);
  if (to < from) end.setDate(end.getDate() + 1);
  return end.getTime();
}

export interface SchedulerState {
  schedules: Signal<ScheduleEntry[]>;
  catalogue: Signal<RadioEntry[]>;
  recording: Signal<RecordingStatus>;
  activeSchedule: Signal<ActiveSchedule | null>;
  settings: Signal<AppSettings>;
}

export interface SchedulerDeps {
  recordStation(station: RadioEntry, schedule: ActiveSchedule): Promise<void>;
  finishRecording(): Promise<void>;
  now(): Date;
}

export class Scheduler {
  /** which schedule was last started in which minute, so one minute never starts it twice */
  private lastRunKey = '';
  private timer: ReturnType<typeof setInterval> | undefined;
  private running = false;
  private again = false;
  private readonly disposeEffect: () => void;

  constructor(
    private readonly s: SchedulerState,
    private readonly deps: SchedulerDeps,
  ) {
    this.disposeEffect = effect(() => {
      void s.schedules.value;
      void s.catalogue.value;
      void s.recording.value.active;
      void s.activeSchedule.value;
      void s.settings.value.folder;
      this.restart();
    });
  }

  dispose(): void {
    this.disposeEffect();
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
  }

  private restart(): void {
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = setInterval(() => void this.check(), CHECK_MS);
    void this.check();
  }

  /**
   * One check. Checks never overlap: one asked for while another waits for the backend runs
   * right after it, with the state that the first one left.
   */
  async check(): Promise<void> {
    if (this.running) {
      this.again = true;
      return;
    }
    this.running = true;
    try {
      do {
        this.again = false;
        await this.checkOnce();
      } while (this.again);
    } finally {
      this.running = false;
    }
  }

  private async checkOnce(): Promise<void> {
    const { s, deps } = this;
    const now = deps.now();
    const minute = minuteText(now);
    const active = s.recording.value.active;
    const schedule = s.activeSchedule.value;
    // At or past the end of this run: a page that slept through the end minute (a computer
    // asleep, timers held back) stops the recording as soon as it runs again.
    if (active && schedule && now.getTime() >= schedule.endsAt) {
      await deps.finishRecording();
      return;
    }
    if (active) return;
    const weekday = now.getDay();
    // An entry without an end after its start (the form refuses those) would never stop.
    const entry = s.schedules.value.find(
      (e) =>
        e.enabled === true &&
        Array.isArray(e.days) &&
        e.days.includes(weekday) &&
        e.startTime === minute &&
        runEnd(now, e.startTime, e.endTime) !== null,
    );
    if (!entry) return;
    const key = `${entry.id}|${localDate(now)}|${minute}`;
    if (key === this.lastRunKey) return;
    const station = s.catalogue.value.find((r) => r.id === entry.radioId);
    if (!station) return;
    this.lastRunKey = key;
    const endsAt = runEnd(now, entry.startTime, entry.endTime) ?? now.getTime();
    await deps.recordStation(station, { id: entry.id, endTime: entry.endTime, endsAt });
  }
}
