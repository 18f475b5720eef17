// Live listening through the web shell: a loopback directory lists a loopback ICY stream that
// sends real MP3 audio with a title; the page plays it, shows what is on air from get_metadata,
// pauses, and reports a stream that cannot be reached. Also the theme travelling between the
// main and the mini page through local storage.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { directoryStation as station, makeMp3, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';
import { openCleanMainPage, repoRoot, useShellSession } from './lib/ondalume.mjs';

const artifacts = process.env.ONDALUME_ARTIFACTS ?? path.join(repoRoot, 'artifacts');

let stream, services;
let directory = () => ({ status: 200, body: { items: [] } });

const session = useShellSession('ondalume-ui-live-', async ({ scratch, closeLater }) => {
  stream = closeLater(await startStreamServer({ file: makeMp3(path.join(scratch, 'tone.mp3'), 4), title: 'Artista - Musica' }));
  services = closeLater(await startJsonServer({ '/api/v1/radios': () => directory() }));
  await mkdir(artifacts, { recursive: true });
  return { endpoints: { api: services.url, site: services.url } };
});

/** A page of the main window on a fresh storage (the profile is shared by the whole file). */
async function openMain() {
  const page = await openCleanMainPage(session.browser, session.shell.origin);
  await page.waitForSelector('.station-count');
  return page;
}

const statusLine = (page) => page.locator('[data-role=status-line]');
const noticeText = (page) => page.locator('.notice .notice-text');

test('a station from the directory plays, shows the stream title within a poll, pauses and resumes live', async () => {
  directory = () => ({
    status: 200,
    body: { items: [station('teste', 'Rádio Teste', stream.url), station('muda', 'Rádio Muda', 'http://127.0.0.1:9/nada.mp3')] },
  });
  const page = await openMain();
  await noticeText(page).filter({ hasText: '2 rádios sincronizadas automaticamente.' }).waitFor();
  assert.equal(await page.locator('.station-count').textContent(), '2 estações');

  await page.getByRole('button', { name: 'Ouvir' }).click();
  await page.waitForFunction(() => {
    const audio = document.getElementById('live-audio');
    return audio && !audio.paused && audio.currentTime > 0;
  }, null, { timeout: 20_000 });
  await statusLine(page).filter({ hasText: 'Artista - Musica' }).waitFor({ timeout: 20_000 });
  assert.match(await page.locator('.now-eyebrow').textContent(), /^TOCANDO AGORA · Porto Alegre, RS$/);
  await page.screenshot({ path: path.join(artifacts, 'ui-playing.png') });

  await page.getByRole('button', { name: 'Pausar' }).click();
  assert.equal(await statusLine(page).textContent(), 'Pausada');
  assert.equal(await page.evaluate(() => document.getElementById('live-audio').getAttribute('src')), null);

  stream.setTitle('Outra Banda - Outra Musica');
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await statusLine(page).filter({ hasText: 'Outra Banda - Outra Musica' }).waitFor({ timeout: 20_000 });
  await page.close();
});

test('a stream that cannot be reached: notice, failed state, and the next card is tried at once', async () => {
  stream.setTitle('Artista - Musica');
  directory = () => ({
    status: 200,
    body: { items: [station('muda', 'Rádio Muda', 'http://127.0.0.1:9/nada.mp3'), station('teste', 'Rádio Teste', stream.url)] },
  });
  const page = await openMain();
  await noticeText(page).filter({ hasText: 'sincronizadas' }).waitFor();
  // picked by its card: the station a previous page left selected must not stand in for it
  await page.locator('.station-card[data-station-id="muda"]').click();
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await noticeText(page).filter({ hasText: 'Não foi possível iniciar esta rádio.' }).waitFor({ timeout: 20_000 });
  await statusLine(page).filter({ hasText: 'Rádio indisponível' }).waitFor();

  await page.locator('.station-card[data-station-id="teste"]').click();
  await page.waitForFunction(() => !document.getElementById('live-audio').paused, null, { timeout: 20_000 });
  await statusLine(page).filter({ hasText: 'Artista - Musica' }).waitFor({ timeout: 20_000 });
  await page.close();
});

test('a failing directory keeps the stored catalogue and the last-sync time, and the next start tries again', async () => {
  directory = () => ({ status: 500, body: 'falhou' });
  const page = await openMain();
  await noticeText(page).filter({ hasText: 'Não foi possível atualizar agora. Mantive sua lista local intacta.' }).waitFor();
  assert.equal(await page.locator('.station-count').textContent(), '19 estações');
  assert.equal(await page.evaluate(() => localStorage.getItem('ondalume.radios-last-sync.v1')), null);
  const before = services.requests.length;
  await page.reload();
  await noticeText(page).filter({ hasText: 'Mantive sua lista local intacta.' }).waitFor();
  assert.equal(services.requests.filter((r) => r.url === '/api/v1/radios').length > 0 && services.requests.length > before, true);
  await page.close();
});

test('a theme stored by the main page restyles an open mini page at once', async () => {
  const main = await openMain();
  const mini = await session.browser.newPage();
  await mini.goto(session.shell.origin + '/?mini=1');
  await main.evaluate(() => localStorage.setItem('ondalume.theme.v1', JSON.stringify({ appearance: 'dark', colorTheme: 'tuning' })));
  await mini.waitForFunction(() => document.documentElement.dataset.palette === 'tuning');
  assert.equal(await mini.evaluate(() => document.documentElement.dataset.appearance), 'dark');
  await main.close();
  await mini.close();
});
