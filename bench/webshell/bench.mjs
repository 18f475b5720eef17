// Web shell figures, each beside a reference measured in the same run:
//   start of `ondalume --serve` to the first byte of the document  vs  `ondalume --call` start to exit
//   1,000 sequential bridge calls from Chromium (median per call)  vs  the same page fetching a static file
//   idle memory of the server (RSS, PSS)                            vs  python3 -m http.server, idle
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import { createInterface } from 'node:readline';

import { launchChromium } from '../../tests/e2e/lib/browser.mjs';
import { ondalumeBinary, startServe } from '../../tests/e2e/lib/ondalume.mjs';

const STARTS = 15;
const CALLS = 1000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(3)} ms`;

async function startToFirstByte() {
  const started = performance.now();
  const child = spawn(ondalumeBinary, ['--serve'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const [line] = await once(createInterface({ input: child.stdout }), 'line');
  const url = new URL(line.trim());
  const elapsed = await new Promise((resolve, reject) => {
    const request = http.get(`${url.origin}/`, {
      headers: { Cookie: `ondalume_${url.port}=${url.searchParams.get('k')}` },
    }, (response) => {
      response.once('data', () => resolve(performance.now() - started));
      response.resume();
    });
    request.on('error', reject);
  });
  child.kill('SIGINT');
  await once(child, 'exit');
  return elapsed;
}

async function callStartToExit() {
  const started = performance.now();
  const child = spawn(ondalumeBinary, ['--call', 'no_such_command', '{}'], { stdio: 'ignore' });
  await once(child, 'exit');
  return performance.now() - started;
}

async function memoryOf(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
  const kb = (text, field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(text)[1]);
  return {
    rss: kb(status, 'VmRSS') / 1024,
    pss: kb(rollup, 'Pss') / 1024,
    own: (kb(rollup, 'Private_Clean') + kb(rollup, 'Private_Dirty')) / 1024,
  };
}
const mb = ({ rss, pss, own }) => `RSS ${rss.toFixed(1)} MB, PSS ${pss.toFixed(1)} MB, private ${own.toFixed(1)} MB`;

async function pythonServerMemory() {
  const child = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
  await once(createInterface({ input: child.stdout }), 'line');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const memory = await memoryOf(child.pid);
  child.kill('SIGINT');
  await once(child, 'exit');
  return memory;
}

const firstBytes = [];
const callStarts = [];
for (let i = 0; i < STARTS; i++) {
  firstBytes.push(await startToFirstByte());
  callStarts.push(await callStartToExit());
}

const shell = await startServe();
await new Promise((resolve) => setTimeout(resolve, 1000));
const idleAtStart = await memoryOf(shell.process.pid);
const browser = await launchChromium();
const page = await browser.newPage();
await page.goto(shell.address);
const timings = await page.evaluate(async (count) => {
  const bridge = window.__ONDALUME__;
  const calls = [];
  const fetches = [];
  for (let i = 0; i < count; i++) {
    let started = performance.now();
    await bridge.invoke('no_such_command', {}).catch(() => {});
    calls.push(performance.now() - started);
    started = performance.now();
    await (await fetch('/__ondalume/bridge.js', { cache: 'no-store' })).text();
    fetches.push(performance.now() - started);
  }
  return { calls, fetches };
}, CALLS);
await browser.close();
await new Promise((resolve) => setTimeout(resolve, 1000));
const idleAfterCalls = await memoryOf(shell.process.pid);
await shell.stop();
const python = await pythonServerMemory();

const call = median(timings.calls);
const fetchFloor = median(timings.fetches);
console.log(`start of --serve to first byte of the document (median of ${STARTS}): ${ms(median(firstBytes))}`);
console.log(`  reference: --call start to exit (median of ${STARTS}):              ${ms(median(callStarts))}`);
console.log(`bridge call from Chromium (median of ${CALLS}):                   ${ms(call)}`);
console.log(`  reference: fetch of a static file, same page (median of ${CALLS}): ${ms(fetchFloor)}`);
console.log(`  ratio: ${(call / fetchFloor).toFixed(2)}x (goal: at most 2x)`);
console.log(`idle memory of the web shell, after start:         ${mb(idleAtStart)}`);
console.log(`idle memory of the web shell, after ${CALLS} calls:   ${mb(idleAfterCalls)} (goal: under 20 MB)`);
console.log(`  reference: python3 -m http.server, idle:       ${mb(python)}`);
