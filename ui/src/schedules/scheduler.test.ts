import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeBackend, noticeLog, recordingSignals, station } from '../recordings/fakes.test-support';
import { Recorder } from '../recordings/recorder';
import type { ScheduleEntry } from './types';
import type { RadioEntry } from '../stations/types';
import { signal } from '@preact/signals';
import { runEnd, Scheduler } from './scheduler';

// 2026-01-06 is a Tuesday; 2026-01-09 a Friday, 2026-01-10 a Saturday.
const at = (day: number, h: number, m: number, s = 0) => new Date(2026, 0, day, h, m, s);

function entry(id: string, startTime: string, endTime: string, days = [1, 2, 3, 4, 5], radioId = 'nova'): ScheduleEntry {
  return { id, radioId, startTime, endTime, days, enabled: true };
}

/** The scheduler wired to the real recorder, with the backend's folder in memory. */
function world(schedules: ScheduleEntry[], catalogue: RadioEntry[] = [station('nova', 'Nova FM'), station('band', 'Band FM')]) {
  const s = { ...recordingSignals(), schedules: signal(schedules), catalogue: signal(catalogue) };
  const backend = new FakeBackend();
  const log = noticeLog();
  const recorder = new Recorder(s, {
    backend,
    notify: log.notify,
    confirm: () => true,
    now: () => Date.now(),
    errorText: (e) => String(e),
    playbackPath: () => null,
    stopRecordingPlayback: () => {},
  });
  const scheduler = new Scheduler(s, {
    recordStation: (st, d) => recorder.recordStation(st, d),
    finishRecording: () => recorder.finishRecording(),
    now: () => new Date(),
  });
  const starts = () => backend.named('start_recording').map((c) => c.args.radioName);
  const stops = () => backend.named('stop_recording').length;
  return { s, backend, recorder, scheduler, notices: log.notices, starts, stops };
}

/** Runs the page's timers until the given local time. */
async function runUntil(d: Date) {
  await vi.advanceTimersByTimeAsync(d.getTime() - Date.now());
}

describe('the scheduler', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('records on a listed weekday from the start minute to the end minute, within 15 s of each', async () => {
    vi.setSystemTime(at(6, 21, 59, 50));
    const w = world([entry('schedule-1', '22:00', '23:00')]);
    await runUntil(at(6, 21, 59, 59));
    expect(w.starts()).toEqual([]);
    await runUntil(at(6, 22, 0, 15));
    expect(w.starts()).toEqual(['Nova FM']);
    expect(w.s.recording.value.scheduled).toBe(true);
    expect(w.notices.at(-1)?.text).toBe('Gravação agendada de Nova FM iniciada em segundo plano.');
    await runUntil(at(6, 22, 59, 59));
    expect(w.stops()).toBe(0);
    await runUntil(at(6, 23, 0, 15));
    expect(w.stops()).toBe(1);
    expect(w.s.recording.value.active).toBe(false);
    expect(w.starts()).toEqual(['Nova FM']);
    w.scheduler.dispose();
  });

  it('a scheduled recording that received no audio ends saying nothing was recorded', async () => {
    vi.setSystemTime(at(6, 21, 59, 50));
    const w = world([entry('schedule-1', '22:00', '22:30')]);
    w.backend.audioArrives = false;
    await runUntil(at(6, 22, 30, 15));
    expect(w.stops()).toBe(1);
    expect(w.backend.files).toEqual([]);
    expect(w.notices.at(-1)).toEqual({ text: 'Nenhum áudio chegou da rádio; nada foi gravado.', kind: 'warning' });
  });

  it('does nothing on a weekday that is not listed, nor for a disabled entry', async () => {
    vi.setSystemTime(at(10, 21, 59, 50));
    const w = world([entry('schedule-1', '22:00', '23:00'), { ...entry('schedule-2', '22:00', '23:00', [6]), enabled: false }]);
    await runUntil(at(10, 22, 1, 0));
    expect(w.starts()).toEqual([]);
  });

  it('never stops a manual recording, and skips a start minute that passed during it', async () => {
    vi.setSystemTime(at(6, 21, 50));
    const w = world([entry('schedule-1', '22:00', '23:00')]);
    await w.recorder.recordStation(station('band', 'Band FM'));
    await runUntil(at(6, 22, 5));
    expect(w.starts()).toEqual(['Band FM']);
    await w.recorder.finishRecording();
    await runUntil(at(6, 23, 30));
    expect(w.starts()).toEqual(['Band FM']);
    expect(w.stops()).toBe(1);
  });

  it('does not start again in the same minute after the user stopped it', async () => {
    vi.setSystemTime(at(6, 21, 59, 59));
    const w = world([entry('schedule-1', '22:00', '23:00')]);
    await runUntil(at(6, 22, 0, 30));
    expect(w.starts()).toEqual(['Nova FM']);
    await w.recorder.finishRecording();
    expect(w.s.activeSchedule.value).toBeNull();
    await runUntil(at(6, 22, 2));
    expect(w.starts()).toEqual(['Nova FM']);
  });

  it('runs past midnight when the end is earlier than the start, whatever the next day', async () => {
    vi.setSystemTime(at(9, 23, 29, 55));
    const w = world([entry('schedule-1', '23:30', '00:30', [5])]);
    await runUntil(at(9, 23, 30, 15));
    expect(w.starts()).toEqual(['Nova FM']);
    await runUntil(at(10, 0, 29, 59));
    expect(w.stops()).toBe(0);
    await runUntil(at(10, 0, 30, 15));
    expect(w.stops()).toBe(1);
  });

  it('stops a run whose end passed while the page slept, at its first check after waking', async () => {
    vi.setSystemTime(at(6, 21, 59, 58));
    const w = world([entry('schedule-1', '22:00', '23:00')]);
    await runUntil(at(6, 22, 0, 15));
    expect(w.starts()).toEqual(['Nova FM']);
    // asleep from 22:10 to 23:40: no timer fires meanwhile, the clock jumps
    await runUntil(at(6, 22, 10));
    vi.setSystemTime(at(6, 23, 40));
    await vi.advanceTimersByTimeAsync(15_000);
    expect(w.stops()).toBe(1);
    expect(w.s.recording.value.active).toBe(false);
  });

  it('does not start late a run whose window passed while the page slept', async () => {
    vi.setSystemTime(at(6, 21, 59, 0));
    const w = world([entry('schedule-1', '22:00', '23:00')]);
    await runUntil(at(6, 21, 59, 30));
    vi.setSystemTime(at(6, 22, 30));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(w.starts()).toEqual([]);
  });

  it('keeps a running scheduled recording going until its end minute when its entry is deleted', async () => {
    vi.setSystemTime(at(6, 21, 59, 58));
    const w = world([entry('schedule-1', '22:00', '22:30')]);
    await runUntil(at(6, 22, 1));
    w.s.schedules.value = [];
    await runUntil(at(6, 22, 29, 59));
    expect(w.s.recording.value.active).toBe(true);
    await runUntil(at(6, 22, 30, 15));
    expect(w.s.recording.value.active).toBe(false);
  });

  it('hands over back to back in one minute, giving two files', async () => {
    vi.setSystemTime(at(6, 21, 59, 58));
    const w = world([entry('schedule-1', '22:00', '23:00'), entry('schedule-2', '23:00', '23:30', [2], 'band')]);
    await runUntil(at(6, 22, 59, 58));
    await runUntil(at(6, 23, 0, 15));
    expect(w.starts()).toEqual(['Nova FM', 'Band FM']);
    expect(w.stops()).toBe(1);
    expect(w.s.activeSchedule.value).toEqual({ id: 'schedule-2', endTime: '23:30', endsAt: at(6, 23, 30).getTime() });
    expect(w.backend.files.map((f) => f.name)).toEqual(['Band FM - 2.mp3', 'Nova FM - 1.mp3']);
  });

  it('starts only the first of two entries sharing a start minute', async () => {
    vi.setSystemTime(at(6, 21, 59, 58));
    const w = world([entry('schedule-1', '22:00', '23:00', [2], 'band'), entry('schedule-2', '22:00', '22:30')]);
    await runUntil(at(6, 22, 31));
    expect(w.starts()).toEqual(['Band FM']);
    expect(w.stops()).toBe(0);
  });

  it('never records an entry whose station left the catalogue, but takes it if it comes back that minute', async () => {
    vi.setSystemTime(at(6, 21, 59, 58));
    const w = world([entry('schedule-1', '22:00', '23:00', [2], 'gone')]);
    await runUntil(at(6, 22, 0, 20));
    expect(w.starts()).toEqual([]);
    w.s.catalogue.value = [...w.s.catalogue.value, station('gone', 'Volta FM')];
    await vi.advanceTimersByTimeAsync(0);
    expect(w.starts()).toEqual(['Volta FM']);
  });

  it('does not retry a refused start in the same minute, and tries again on its next day', async () => {
    vi.setSystemTime(at(6, 21, 59, 58));
    const w = world([entry('schedule-1', '22:00', '23:00')]);
    w.backend.failing.set('start_recording', 'Nao foi possivel iniciar o gravador FFmpeg em ffmpeg: No such file or directory');
    await runUntil(at(6, 22, 1));
    expect(w.starts()).toEqual(['Nova FM']);
    expect(w.notices.at(-1)?.kind).toBe('error');
    w.backend.failing.clear();
    await runUntil(at(7, 22, 0, 15));
    expect(w.starts()).toEqual(['Nova FM', 'Nova FM']);
  });

  it.each([
    ['an empty start time never starts', entry('schedule-1', '', '23:00'), 0, 0],
    ['an empty end time never starts: it would never stop', entry('schedule-1', '22:00', ''), 0, 0],
    ['an end equal to the start never starts', entry('schedule-1', '22:00', '22:00'), 0, 0],
  ])('%s', async (_label, e, starts, stops) => {
    vi.setSystemTime(at(6, 21, 59, 58));
    const w = world([e]);
    await runUntil(at(7, 0, 1));
    expect(w.starts().length).toBe(starts);
    expect(w.stops()).toBe(stops);
  });
});

describe('the end of a run', () => {
  it.each([
    ['later the same day', '22:00', '23:00', at(6, 23, 0)],
    ['past midnight on the next day', '23:30', '00:30', at(7, 0, 30)],
    ['none when equal to the start', '22:00', '22:00', null],
    ['none when emptied', '22:00', '', null],
  ])('%s', (_label, start, end, expected) => {
    expect(runEnd(at(6, 22, 0, 5), start, end)).toBe(expected === null ? null : expected.getTime());
  });
});
