// What the recording tests share: the main page on a fresh storage that records into a given
// folder, the same page before a scheduled recording's start, and the length of a recorded
// file as ffprobe reads it.
import { spawnSync } from 'node:child_process';

import { openSeededPage, programPath } from './ondalume.mjs';

export const noticeText = (page) => page.locator('.notice .notice-text');
export const nav = (page, label) => page.locator('nav button', { hasText: label }).click();

/**
 * The main page on a fresh storage whose recordings folder is `folder`, with the directory's
 * stations synchronised. `clock` installs the page clock at that time first; `schedules` are
 * stored before the page loads.
 */
export async function openRecordingPage(browser, origin, folder, { clock, schedules } = {}) {
  const items = { 'ondalume.settings.v1': settingsText(folder) };
  if (schedules) items['ondalume.schedules.v1'] = JSON.stringify(schedules);
  const page = await openSeededPage(browser, origin, items, { clock });
  if (clock) await page.clock.runFor(1000); // the directory sync waits 650 ms after start
  await noticeText(page).filter({ hasText: 'sincronizadas' }).waitFor({ timeout: 15_000 });
  return page;
}

/**
 * The recording page at 21:59:52 on its clock with one schedule, of station `radioId` from 22:00
 * to `endTime` on the day 22:00 falls on. `runToStart()` runs the clock to 22:00:13, so that a
 * check falls inside the start minute, and waits for the notice of the recording it started.
 */
export async function openScheduledPage(browser, origin, folder, { radioId, radioName, endTime }) {
  const start = new Date();
  start.setHours(22, 0, 0, 0);
  start.setSeconds(-8); // 21:59:52
  const day = new Date(start.getTime() + 60_000).getDay();
  const page = await openRecordingPage(browser, origin, folder, {
    clock: start,
    schedules: [{ id: 'schedule-1', radioId, startTime: '22:00', endTime, days: [day], enabled: true }],
  });
  return {
    page,
    start,
    async runToStart() {
      await page.clock.runFor(20_000);
      await noticeText(page).filter({ hasText: `Gravação agendada de ${radioName} iniciada em segundo plano.` }).waitFor({ timeout: 15_000 });
    },
  };
}

/** The stored settings of a page that records into `folder` (a path on this machine). */
export const settingsText = (folder) => JSON.stringify({ folder: programPath(folder), anonymousStatisticsEnabled: false, analyticsNextAttemptAt: 0 });

export function probeSeconds(file) {
  const run = spawnSync('ffprobe', ['-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', file], { encoding: 'utf8' });
  return Number(run.stdout.trim());
}
