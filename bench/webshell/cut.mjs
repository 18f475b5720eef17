// A cut near the end of a 10-minute recording keeps the web shell answering: while one page
// waits for `trim_recording`, a second page sends `mini_player_action` calls back to back.
// Prints their answer times during the cut (median and slowest) beside the same calls with
// nothing else running, from the same run (goal: every call during the cut under 100 ms).
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { launchChromium } from '../../tests/e2e/lib/browser.mjs';
import { startServe } from '../../tests/e2e/lib/ondalume.mjs';

const folder = await mkdtemp(path.join(tmpdir(), 'ondalume-cut-bench-'));
const recording = path.join(folder, 'Radio Teste 2026-12-16 10-00-00.mp3');
execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'sine=frequency=440:duration=600',
  '-ac', '2', '-ar', '44100', '-c:a', 'libmp3lame', '-b:a', '128k', recording]);

const shell = await startServe();
const browser = await launchChromium();
const [editor, mini] = [await browser.newPage(), await browser.newPage()];
for (const page of [editor, mini]) await page.goto(shell.address);

// Answer times of back-to-back mini player calls on `page`: at least `minimum`, and then on
// until the page's `__benchDone` is set.
const timeCalls = (page, minimum) => page.evaluate(async (minimum) => {
  const times = [];
  while (times.length < minimum || window.__benchDone === false) {
    const started = performance.now();
    await window.__ONDALUME__.invoke('mini_player_action', { action: 'snapshot' });
    times.push(performance.now() - started);
  }
  return times;
}, minimum);

const idle = await timeCalls(mini, 200);

await editor.evaluate((folder) => window.__ONDALUME__.invoke('list_recordings', { outputDir: folder }), folder);
await mini.evaluate(() => { window.__benchDone = false; });
const duringCall = timeCalls(mini, 1);
const cutStarted = performance.now();
await editor.evaluate((inputPath) => window.__ONDALUME__.invoke('trim_recording',
  { inputPath, startSeconds: 540, endSeconds: 599 }), recording);
const cutMs = performance.now() - cutStarted;
await mini.evaluate(() => { window.__benchDone = true; });
const during = await duringCall;

await browser.close();
await shell.stop();
await rm(folder, { recursive: true, force: true });

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const figures = (values) =>
  `median ${median(values).toFixed(2)} ms, slowest ${Math.max(...values).toFixed(2)} ms (${values.length} calls)`;
console.log(`cut of 9:00–9:59 from a 10-minute recording: ${cutMs.toFixed(0)} ms`);
console.log(`mini_player_action during the cut:  ${figures(during)} (goal: slowest under 100 ms)`);
console.log(`  reference: the same calls, idle:  ${figures(idle)}`);
