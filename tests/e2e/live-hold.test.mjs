// Live playback that holds: a loopback station that drops for 20 s and comes back plays again
// without a click; one that never comes back is given up after five minutes (the page clock
// driven); a card pressed while another station connects is the one heard; a sync that drops
// the playing station leaves it shown and playing; .pls and .m3u stations play and record the
// stream they name.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { directoryStation as station, makeMp3, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';
import { openCleanMainPage, useShellSession } from './lib/ondalume.mjs';

let stream, services, tone;
let directory = () => ({ status: 200, body: { items: [] } });

/**
 * An MP3 station whose broadcast can be cut: `cut()` drops every listener and answers nobody
 * (connections are closed at once) until `restore()`. `hang` keeps connections open without a
 * byte, as a server stuck before its first answer.
 */
async function startCuttableStream(audio, { hang = false } = {}) {
  let down = false;
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    if (down) return request.socket.destroy();
    if (hang) return;
    response.writeHead(200, { 'Content-Type': 'audio/mpeg', 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-cache' });
    let position = 0;
    const send = () => {
      const start = position % audio.length;
      response.write(audio.subarray(start, Math.min(audio.length, start + 1600)));
      position += 1600;
    };
    for (let i = 0; i < 10; i++) send(); // a second ahead, as stations send at first
    const timer = setInterval(send, 100);
    response.on('close', () => clearInterval(timer));
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    if (down) socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const handle = {
    url: `http://127.0.0.1:${server.address().port}/live.mp3`,
    cut() {
      down = true;
      for (const socket of sockets) socket.destroy();
    },
    restore: () => (down = false),
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
  return session.closeLater(handle);
}

const session = useShellSession('ondalume-live-hold-', async ({ scratch, closeLater }) => {
  const file = makeMp3(path.join(scratch, 'tone.mp3'), 4);
  tone = await readFile(file);
  stream = closeLater(await startStreamServer({ file, title: 'Artista - Musica' }));
  services = closeLater(await startJsonServer({
    '/api/v1/radios': () => directory(),
    '/radio.pls': () => ({ headers: { 'Content-Type': 'audio/x-scpls' }, body: `[playlist]\nNumberOfEntries=1\nFile1=${stream.url}?via=pls\nLength1=-1\n` }),
    '/radio.m3u': () => ({ headers: { 'Content-Type': 'audio/x-mpegurl' }, body: `#EXTM3U\n#EXTINF:-1,Teste\n${stream.url}?via=m3u\n` }),
  }));
  return { endpoints: { api: services.url, site: services.url } };
});

const statusLine = (page) => page.locator('[data-role=status-line]');
const eyebrow = (page) => page.locator('.now-eyebrow');
const noticeText = (page) => page.locator('.notice .notice-text');
const audioSrc = (page) => page.evaluate(() => document.getElementById('live-audio').getAttribute('src'));
const card = (page, id) => page.locator(`.station-card[data-station-id="${id}"]`);

/** The main page on a fresh storage, its directory of `stations` synchronised. */
async function openMain(stations, { clock = false } = {}) {
  directory = () => ({ status: 200, body: { items: stations } });
  const page = await openCleanMainPage(session.browser, session.shell.origin, { clock: clock ? new Date() : undefined });
  await noticeText(page).filter({ hasText: 'sincronizadas' }).waitFor({ timeout: 15_000 });
  return page;
}

/** Waits until the live element plays audio from `url` (its time moving on) and the player says so. */
async function playingFrom(page, url, timeout = 20_000) {
  await page.waitForFunction(
    async (url) => {
      const audio = document.getElementById('live-audio');
      if (!audio || audio.paused || audio.getAttribute('src') !== url) return false;
      const before = audio.currentTime;
      await new Promise((r) => setTimeout(r, 300));
      return audio.currentTime > before;
    },
    url,
    { timeout, polling: 500 },
  );
  await eyebrow(page).filter({ hasText: /^TOCANDO AGORA/ }).waitFor({ timeout });
}

test('a station that stops for 20 s plays again by itself, and never shows the play state meanwhile', async () => {
  const flaky = await startCuttableStream(tone);
  const page = await openMain([station('instavel', 'Rádio Instável', flaky.url)]);
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await playingFrom(page, flaky.url);

  flaky.cut();
  await statusLine(page).filter({ hasText: 'Reconectando...' }).waitFor({ timeout: 25_000 });
  assert.match(await eyebrow(page).textContent(), /^SELECIONADA/);
  await page.waitForTimeout(20_000);
  assert.equal(await statusLine(page).textContent(), 'Reconectando...');
  assert.match(await eyebrow(page).textContent(), /^SELECIONADA/);
  flaky.restore();

  await playingFrom(page, flaky.url, 40_000);
  assert.equal(await noticeText(page).count(), 0);
  await page.close();
});

test('a station that never comes back is given up after five minutes with the stopped state', async () => {
  const dying = await startCuttableStream(tone);
  const page = await openMain([station('some', 'Rádio Que Some', dying.url)], { clock: true });
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await playingFrom(page, dying.url);

  dying.cut();
  await page.waitForTimeout(3000); // the element plays out what it holds
  await page.clock.runFor(10_000); // past the stall watch, should the element stay quiet
  await statusLine(page).filter({ hasText: 'Reconectando...' }).waitFor({ timeout: 15_000 });
  for (let minute = 0; minute < 5; minute++) await page.clock.runFor(60_000);

  await noticeText(page).filter({ hasText: 'A rádio parou de transmitir. Tente novamente mais tarde.' }).waitFor({ timeout: 10_000 });
  assert.equal(await statusLine(page).textContent(), 'Parada');
  assert.match(await eyebrow(page).textContent(), /^SELECIONADA/);
  assert.equal(await audioSrc(page), null);
  assert.equal(await page.getByRole('button', { name: 'Ouvir' }).count(), 1);
  await page.close();
});

test('a card pressed while another station connects is the one that plays', async () => {
  const stuck = await startCuttableStream(tone, { hang: true });
  const page = await openMain([station('presa', 'Rádio Presa', stuck.url), station('teste', 'Rádio Teste', stream.url)]);
  await card(page, 'presa').click();
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await page.locator('.play-btn .spin').waitFor();
  await card(page, 'teste').click();
  await playingFrom(page, stream.url);
  assert.equal(await page.locator('.now-name').textContent(), 'Rádio Teste');
  await statusLine(page).filter({ hasText: 'Artista - Musica' }).waitFor({ timeout: 20_000 });
  await page.close();
});

test('a sync that drops the playing station leaves it shown and playing', async () => {
  const page = await openMain([station('teste', 'Rádio Teste', stream.url), station('outra', 'Rádio Outra', `${stream.url}?outra`)]);
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await playingFrom(page, stream.url);

  directory = () => ({ status: 200, body: { items: [station('outra', 'Rádio Outra', `${stream.url}?outra`)] } });
  await page.getByRole('button', { name: 'Sincronizar' }).click();
  await page.waitForFunction(() => !document.querySelector('.station-card[data-station-id="teste"]'));
  assert.equal(await page.locator('.now-name').textContent(), 'Rádio Teste');
  assert.match(await eyebrow(page).textContent(), /^TOCANDO AGORA/);
  await playingFrom(page, stream.url);

  await card(page, 'outra').click();
  await playingFrom(page, `${stream.url}?outra`);
  assert.equal(await page.locator('.now-name').textContent(), 'Rádio Outra');
  await page.close();
});

test('.pls and .m3u stations play, and record, the stream they name', async () => {
  const page = await openMain([station('pls', 'Rádio PLS', `${services.url}/radio.pls`), station('m3u', 'Rádio M3U', `${services.url}/radio.m3u`)]);
  await card(page, 'pls').click();
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await playingFrom(page, `${stream.url}?via=pls`);
  await statusLine(page).filter({ hasText: 'Artista - Musica' }).waitFor({ timeout: 20_000 });
  await card(page, 'm3u').click();
  await playingFrom(page, `${stream.url}?via=m3u`);

  const folder = path.join(session.scratch, 'gravacoes');
  const file = await page.evaluate(
    (args) => window.__ONDALUME__.invoke('start_recording', args),
    { radioName: 'Rádio PLS', streamUrl: `${services.url}/radio.pls`, outputDir: folder },
  );
  await page.waitForTimeout(5000);
  await page.evaluate(() => window.__ONDALUME__.invoke('stop_recording', {}));
  const probe = spawnSync('ffprobe', ['-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', file], { encoding: 'utf8' });
  assert.ok(Number(probe.stdout.trim()) > 1, `recorded ${probe.stdout} s: ${probe.stderr}`);
  assert.ok(stream.requests.some((r) => r.url.endsWith('?via=pls') && r.headers['user-agent']?.includes('Lavf')), 'FFmpeg read the named stream');
  await page.close();
});
