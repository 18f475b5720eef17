// The program with the keyboard alone, in Chromium against `ondalume --serve` with a loopback
// stream and the real FFmpeg: Tab goes through the sidebar, the view and the player bar in that
// order; then a station is played, a recording started and stopped, a section of it cut in the
// editor, and the mini page's controls used, without the pointer.
import assert from 'node:assert/strict';
import { mkdtemp, readdir } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { directoryStation, makeMp3, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';
import { useShellSession } from './lib/ondalume.mjs';
import { noticeText, openRecordingPage, probeSeconds } from './lib/recording_page.mjs';

const session = useShellSession('ondalume-keyboard-', async ({ scratch, closeLater }) => {
  const stream = closeLater(await startStreamServer({ file: makeMp3(path.join(scratch, 'tone.mp3'), 4), bytesPerSecond: 16_000 }));
  const services = closeLater(await startJsonServer({
    '/api/v1/radios': { items: [directoryStation('a', 'Rádio Alfa', stream.url), directoryStation('b', 'Rádio Beta', stream.url), directoryStation('c', 'Rádio Gama', stream.url)] },
  }));
  return { endpoints: { api: services.url, site: services.url } };
});

/** Where the focus is: its region of the window and its accessible name (or text). */
const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    const region = el.closest('.sidebar') ? 'sidebar' : el.closest('.player-bar') ? 'player' : el.closest('.content') ? 'view' : el.closest('[role=dialog]') ? 'dialog' : 'other';
    // the ring is the control's own or, for a field inside a framed box, the box's
    const ringed = (e) => e && (getComputedStyle(e).outlineStyle !== 'none' || (e.parentElement && getComputedStyle(e.parentElement).outlineStyle !== 'none' && e.parentElement.matches(':focus-within')));
    return { region, body: el === document.body, name: (el.getAttribute('aria-label') ?? el.textContent ?? '').trim(), ring: ringed(el) };
  });

/** Presses `key` until the focus is on an element that `matches` its description; fails after `limit` presses. */
async function tabTo(page, matches, { key = 'Tab', limit = 80 } = {}) {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press(key);
    const now = await focused(page);
    if (matches(now)) return now;
  }
  throw new Error(`the keyboard never reached the control (${key} × ${limit})`);
}

test('sidebar, view and player bar come in that order, each control with a visible ring', async () => {
  const folder = await mkdtemp(path.join(session.scratch, 'order-'));
  const page = await openRecordingPage(session.browser, session.shell.origin, folder);
  await page.locator('.station-card[data-station-id="a"] .card-select').click();
  await page.locator('.player-bar').waitFor();
  // Tab from the top of the page, as after loading it
  await page.evaluate(() => {
    document.body.tabIndex = -1;
    document.body.focus();
    document.body.removeAttribute('tabindex');
  });
  const regions = [];
  for (let i = 0; i < 60; i++) {
    await page.keyboard.press('Tab');
    const now = await focused(page);
    if (now.body) continue; // the moment the focus is in the browser's own chrome
    assert.ok(now.ring, `no focus ring on ${now.name}`);
    if (regions.at(-1) !== now.region) regions.push(now.region);
    if (now.region === 'player' && regions.length >= 3) break;
  }
  assert.deepEqual(regions.slice(0, 3), ['sidebar', 'view', 'player']);
  // the grid is one stop: from its card, Tab leaves the grid after the card's own two actions
  await page.locator('.station-card[data-station-id="a"] .card-select').focus();
  await page.keyboard.press('ArrowRight');
  assert.equal((await focused(page)).name.startsWith('Rádio Beta'), true);
  assert.equal(await page.evaluate(() => document.activeElement.closest('[role=listitem]').getAttribute('aria-setsize')), '3');
  await page.close();
});

test('play, record, stop, cut in the editor and use the mini page with the keyboard alone', async () => {
  const folder = await mkdtemp(path.join(session.scratch, 'walk-'));
  const page = await openRecordingPage(session.browser, session.shell.origin, folder);

  // the grid: into it with Tab, to the second station with an arrow, chosen with Enter
  await tabTo(page, (f) => f.region === 'view' && f.name.startsWith('Rádio Alfa'));
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await page.locator('.player-bar').filter({ hasText: 'Rádio Beta' }).waitFor();

  await tabTo(page, (f) => f.region === 'player' && f.name === 'Ouvir');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('live-audio').paused, null, { timeout: 20_000 });

  await tabTo(page, (f) => f.name === 'Gravar agora', { key: 'Shift+Tab' });
  await page.keyboard.press('Enter');
  await noticeText(page).filter({ hasText: 'Gravação de Rádio Beta iniciada em MP3.' }).waitFor({ timeout: 15_000 });
  await page.locator('[data-role=recording-indicator]').filter({ hasText: /00:00:0[4-9]$/ }).waitFor({ timeout: 15_000 });
  assert.equal((await focused(page)).name, 'Parar gravação de Rádio Beta');
  await page.keyboard.press('Enter');
  await noticeText(page).filter({ hasText: 'Gravação finalizada e salva.' }).waitFor({ timeout: 30_000 });
  const [name] = await readdir(folder);

  await tabTo(page, (f) => f.region === 'sidebar' && f.name.startsWith('Gravações'), { key: 'Shift+Tab' });
  await page.keyboard.press('Enter');
  await tabTo(page, (f) => f.name === 'Cortar e salvar uma cópia');
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Cortar gravação' });
  await dialog.waitFor();
  assert.equal((await focused(page)).region, 'dialog');
  await page.locator('[data-role=waveform][data-ready=true]').waitFor({ timeout: 20_000 });
  // the start handle: ten steps of a tenth of a second; the end handle: back by one second
  const start = await tabTo(page, (f) => f.name === 'Início da seleção');
  assert.ok(start.ring);
  for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowRight');
  assert.equal(await page.getByRole('slider', { name: 'Início da seleção' }).getAttribute('aria-valuetext'), 'Início: 00:01');
  await tabTo(page, (f) => f.name === 'Fim da seleção');
  await page.keyboard.press('Shift+ArrowLeft'); // five seconds: beyond the start, so clamped after it
  await page.keyboard.press('End');
  await tabTo(page, (f) => f.name.startsWith('Salvar cópia editada'));
  await page.keyboard.press('Enter');
  const copy = name.replace(/\.mp3$/, ' - editado.mp3');
  await noticeText(page).filter({ hasText: `Trecho salvo em ${copy}.` }).waitFor({ timeout: 30_000 });
  const whole = probeSeconds(path.join(folder, name));
  assert.ok(Math.abs(probeSeconds(path.join(folder, copy)) - (whole - 1)) < 0.2);

  // the mini page: its play button, reached by Tab, pauses the main page and plays it again
  const mini = await session.browser.newPage();
  await mini.goto(session.shell.origin + '/?mini=1');
  await mini.locator('.mini-name').filter({ hasText: 'Rádio Beta' }).waitFor();
  const paused = () => page.evaluate(() => document.getElementById('live-audio').paused);
  const before = await paused();
  await tabTo(mini, (f) => f.name === 'Pausar' || f.name === 'Reproduzir', { limit: 20 });
  await mini.keyboard.press('Enter');
  await page.waitForFunction((was) => document.getElementById('live-audio').paused !== was, before, { timeout: 20_000 });
  await mini.locator('.mini-play').filter({ hasNot: mini.locator('.spin') }).waitFor();
  await mini.keyboard.press('Enter');
  await page.waitForFunction((was) => document.getElementById('live-audio').paused === was, before, { timeout: 20_000 });
  assert.equal(await paused(), before);
  await mini.close();
  await page.close();
});
