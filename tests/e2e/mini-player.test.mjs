// The mini page (`?mini=1`) against a main page through the web shell: it mirrors the main
// page's state after its "snapshot", and its controls reach the main page's live player
// through `mini_player_action` and the relayed "mini-player-action" event.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { directoryStation, makeMp3, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';
import { openCleanMainPage, useShellSession } from './lib/ondalume.mjs';

const session = useShellSession('ondalume-mini-', async ({ scratch, closeLater }) => {
  const stream = closeLater(await startStreamServer({ file: makeMp3(path.join(scratch, 'tone.mp3'), 4), title: 'Artista - Musica' }));
  const station = (id, name) => directoryStation(id, name, stream.url);
  const services = closeLater(await startJsonServer({
    '/api/v1/radios': () => ({ status: 200, body: { items: [station('teste', 'Rádio Teste'), station('outra', 'Rádio Outra')] } }),
  }));
  return { endpoints: { api: services.url, site: services.url } };
});

async function openMain() {
  const page = await openCleanMainPage(session.browser, session.shell.origin);
  await page.locator('.notice .notice-text').filter({ hasText: 'sincronizadas' }).waitFor();
  return page;
}

const mainVolume = (page) => page.evaluate(() => document.getElementById('live-audio').volume);

test('the mini page mirrors the main page and its controls drive the main page', async () => {
  const main = await openMain();
  await main.locator('.station-card[data-station-id="teste"]').click();

  const mini = await session.browser.newPage();
  await mini.goto(session.shell.origin + '/?mini=1');
  // the snapshot brings the main page's state at once, whatever the initial one was
  await mini.locator('.mini-name').filter({ hasText: 'Rádio Teste' }).waitFor();
  assert.equal(await mini.locator('[data-role=mini-metadata]').textContent(), 'Pronta para tocar');
  assert.equal(await mini.locator('[data-role=mini-volume]').textContent(), '72%');
  assert.equal(await mini.evaluate(() => document.body.classList.contains('mini-player-body')), true);

  await mini.getByRole('button', { name: 'Reproduzir' }).click();
  await main.waitForFunction(() => !document.getElementById('live-audio').paused, null, { timeout: 20_000 });
  await mini.getByRole('button', { name: 'Pausar' }).waitFor({ timeout: 20_000 });
  await mini.locator('[data-role=mini-metadata]').filter({ hasText: 'Artista - Musica' }).waitFor({ timeout: 20_000 });

  await mini.getByRole('slider', { name: 'Volume' }).fill('0.3');
  await mini.locator('[data-role=mini-volume]').filter({ hasText: '30%' }).waitFor();
  assert.equal(await mainVolume(main), 0.3);

  // muting, then unmuting, comes back at 72 %, not at the volume before muting
  await mini.getByRole('button', { name: 'Silenciar' }).click();
  await mini.locator('[data-role=mini-volume]').filter({ hasText: '0%' }).waitFor();
  assert.equal(await mainVolume(main), 0);
  await mini.getByRole('button', { name: 'Ativar som' }).click();
  await mini.locator('[data-role=mini-volume]').filter({ hasText: '72%' }).waitFor();
  assert.equal(await mainVolume(main), 0.72);

  await mini.getByRole('button', { name: 'Próxima rádio' }).click();
  await mini.locator('.mini-name').filter({ hasText: 'Rádio Outra' }).waitFor();
  assert.equal(await main.evaluate(() => localStorage.getItem('ondalume.selected')), 'outra');

  await mini.getByRole('button', { name: 'Parar rádio' }).click();
  await mini.locator('[data-role=mini-metadata]').filter({ hasText: 'Parada' }).waitFor();
  assert.equal(await main.locator('[data-role=status-line]').textContent(), 'Parada');
  assert.equal(await main.evaluate(() => document.getElementById('live-audio').getAttribute('src')), null);
  await mini.close();
  await main.close();
});

test('outside the application the mini page keeps its initial state and reports controls as unreachable', async () => {
  const page = await session.browser.newPage();
  // without the shell's script the page is an ordinary web page
  await page.route('**/__ondalume/bridge.js', (route) => route.abort());
  await page.goto(session.shell.origin + '/?mini=1');
  assert.equal(await page.evaluate(() => window.__ONDALUME__), undefined);
  assert.equal(await page.locator('.mini-name').textContent(), 'Ondalume');
  assert.equal(await page.locator('[data-role=mini-metadata]').textContent(), 'Selecione uma rádio');
  await page.getByRole('button', { name: 'Reproduzir' }).click();
  await page.locator('[data-role=mini-metadata]').filter({ hasText: 'Não foi possível acessar o player' }).waitFor();
  await page.close();
});
