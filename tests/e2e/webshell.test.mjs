// The web shell in a real browser: the printed address opens the UI with its bridge, calls
// reach the backend, events come back to the right window, granted recordings play and seek,
// and a page without the secret gets nothing.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchChromium } from './lib/browser.mjs';
import { makeMp3, startJsonServer } from './lib/fake_servers.mjs';
import { programPath, startServe } from './lib/ondalume.mjs';

let services;
let shell;
let browser;
let scratch;

before(async () => {
  scratch = await mkdtemp(path.join(tmpdir(), 'ondalume-e2e-'));
  services = await startJsonServer({ '/api/v1/radios': [] });
  shell = await startServe({ endpoints: { api: services.url, site: services.url } });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  const code = await shell?.stop();
  assert.equal(code, 0, 'the web shell ends cleanly when interrupted');
  await services?.close();
  await rm(scratch, { recursive: true, force: true });
});

test('the printed address opens the UI document with the bridge, and the secret leaves the address bar', async () => {
  const page = await browser.newPage();
  await page.goto(shell.address);
  assert.equal(new URL(page.url()).searchParams.get('k'), null);
  assert.equal(await page.getAttribute('html', 'lang'), 'pt-BR');
  assert.equal(await page.title(), 'Ondalume');
  const bridge = await page.evaluate(() => ({
    label: window.__ONDALUME__.label,
    config: window.__ONDALUME__.config,
    members: ['invoke', 'listen', 'emitTo', 'fileUrl'].map((name) => typeof window.__ONDALUME__[name]),
  }));
  assert.equal(bridge.label, 'main');
  assert.equal(bridge.config.api, services.url);
  assert.equal(bridge.config.site, services.url);
  assert.deepEqual(bridge.members, ['function', 'function', 'function', 'function']);
  await page.close();
});

test('calls reach the command table and the backend event comes back to the main page', async () => {
  const page = await browser.newPage();
  await page.goto(shell.origin + '/');
  const outcome = await page.evaluate(async () => {
    const bridge = window.__ONDALUME__;
    const unknown = await bridge.invoke('no_such_command', {}).then(() => 'resolved', (error) => error);
    let delivered;
    const arrived = new Promise((resolve) => (delivered = resolve));
    await bridge.listen('mini-player-action', delivered);
    const answer = await bridge.invoke('mini_player_action', { action: 'toggle' });
    return { unknown, answer, event: await arrived };
  });
  assert.equal(outcome.unknown, 'comando no_such_command nao encontrado');
  assert.equal(outcome.answer, null);
  assert.deepEqual(outcome.event, { action: 'toggle', value: null });
  await page.close();
});

test('emitTo from the main page reaches the mini page and no other', async () => {
  const main = await browser.newPage();
  const mini = await browser.newPage();
  await main.goto(shell.origin + '/');
  await mini.goto(shell.origin + '/?mini=1');
  assert.equal(await mini.evaluate(() => window.__ONDALUME__.label), 'mini');

  await mini.evaluate(() => {
    window.states = [];
    return window.__ONDALUME__.listen('mini-player-state', (state) => window.states.push(state));
  });
  await main.evaluate(async () => {
    window.states = [];
    window.markers = [];
    await window.__ONDALUME__.listen('mini-player-state', (state) => window.states.push(state));
    await window.__ONDALUME__.listen('marker', (payload) => window.markers.push(payload));
    // The real main page publishes its own state to the mini page too: this one is marked.
    await window.__ONDALUME__.emitTo('mini', 'mini-player-state', { probe: 'emitTo', title: 'Rádio' });
    // Sent after: once it is here, anything meant for this page has arrived too.
    await window.__ONDALUME__.emitTo('main', 'marker', 1);
  });
  await mini.waitForFunction(() => window.states.some((state) => state && state.probe === 'emitTo'));
  await main.waitForFunction(() => window.markers.length === 1);
  assert.deepEqual(
    await mini.evaluate(() => window.states.filter((state) => state && state.probe === 'emitTo')),
    [{ probe: 'emitTo', title: 'Rádio' }],
  );
  assert.deepEqual(await main.evaluate(() => window.states), []);
  await Promise.all([main.close(), mini.close()]);
});

test('a recording the backend granted plays from its file address and seeks by range', async () => {
  makeMp3(path.join(scratch, 'Radio Teste 2026-12-15 10-00-00.mp3'), 4);
  const page = await browser.newPage();
  await page.goto(shell.origin + '/');
  const played = await page.evaluate(async (folder) => {
    const bridge = window.__ONDALUME__;
    const [recording] = await bridge.invoke('list_recordings', { outputDir: folder });
    const audio = new Audio(bridge.fileUrl(recording.path));
    await new Promise((resolve, reject) => {
      audio.onloadedmetadata = resolve;
      audio.onerror = () => reject(String(audio.error?.message));
    });
    audio.currentTime = 3;
    await new Promise((resolve) => (audio.onseeked = resolve));
    const refused = await fetch(bridge.fileUrl(folder + '/../etc/passwd')).then((r) => r.status);
    return { duration: audio.duration, position: audio.currentTime, refused };
  }, programPath(scratch));
  assert.ok(Math.abs(played.duration - 4) < 0.2, `duration ${played.duration}`);
  assert.ok(played.position >= 2.9, `position ${played.position}`);
  assert.ok([400, 403].includes(played.refused), `status ${played.refused}`);
  await page.close();
});

test('the same page without the secret gets neither the UI nor the bridge', async () => {
  await browser.context.clearCookies();
  const page = await browser.newPage();
  const response = await page.goto(shell.origin + '/');
  assert.equal(response.status(), 401);
  assert.notEqual(await page.title(), 'Ondalume');
  const seen = await page.evaluate(async () => ({
    bridge: typeof window.__ONDALUME__,
    script: (await fetch('/__ondalume/bridge.js')).status,
    invoke: (await fetch('/__ondalume/invoke', { method: 'POST', body: '{"cmd":"mini_player_action","args":{"action":"toggle"}}' })).status,
  }));
  assert.deepEqual(seen, { bridge: 'undefined', script: 401, invoke: 401 });
  await page.close();
});
