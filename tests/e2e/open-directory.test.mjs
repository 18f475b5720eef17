// The open station directory through the web shell: `ondalume --serve` pointed at a loopback
// Radio Browser server that answers Brazil's stations from a recorded-style fixture. The first
// start syncs from it, the built-in favourite moves onto its directory station, filters and the
// dial work on what came back, a station plays its loopback stream, a missing logo shows the
// radio icon, a failed sync keeps the list, and a 10,000-station catalogue with a favourite
// survives a reload with no sync due.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { makeMp3, startStreamServer } from './lib/fake_servers.mjs';
import { openCleanMainPage, openSeededPage, useShellSession } from './lib/ondalume.mjs';
import { generatedStations, recordedStations, startRadioBrowser, STATIONS_PATH } from './lib/radio_browser.mjs';

let stream, directory;
let stations = (origin) => recordedStations({ stream: new URL(stream.url).origin, origin });

const session = useShellSession('ondalume-open-directory-', async ({ scratch, closeLater }) => {
  stream = closeLater(await startStreamServer({ file: makeMp3(path.join(scratch, 'tone.mp3'), 4) }));
  directory = closeLater(await startRadioBrowser({ stations: (origin) => stations(origin) }));
  // map tiles from the stand-in too (it has none): nothing leaves the machine
  return { endpoints: { radiobrowser: directory.url, tiles: `${directory.url}/tiles/{z}/{x}/{y}.png` } };
});

/** Where a coordinate lies on the dial's map, which opens on the default listening point at zoom 4. */
async function screenPoint(page, { latitude, longitude }) {
  const world = 256 * 2 ** 4;
  const project = (lat, lon) => {
    const sin = Math.sin((lat * Math.PI) / 180);
    return { x: ((lon + 180) / 360) * world, y: (0.5 - Math.log((1 + sin) / (1 - sin)) / (4 * Math.PI)) * world };
  };
  const box = await page.locator('.dial-map').boundingBox();
  const centre = project(-14.235, -51.9253);
  const target = project(latitude, longitude);
  return { x: box.x + box.width / 2 + (target.x - centre.x), y: box.y + box.height / 2 + (target.y - centre.y) };
}

const count = (page) => page.locator('.station-count').textContent();
const cardNames = (page) => page.locator('.station-card .card-name').allTextContents();
const notice = (page, text) => page.locator('.notice .notice-text').filter({ hasText: text }).waitFor();
const card = (page, name) => page.locator('.station-card', { has: page.locator('.card-name', { hasText: new RegExp(`^${name}$`) }) });

async function openSynced() {
  const page = await openCleanMainPage(session.browser, session.shell.origin, { viewport: { width: 1400, height: 1000 } });
  await notice(page, 'rádios sincronizadas automaticamente.');
  return page;
}

test('the first start syncs Brazil from the open directory and keeps the built-in favourite that it lists', async () => {
  const before = directory.stationRequests().length;
  const page = await openSynced();
  assert.equal(await page.locator('.notice .notice-text').textContent(), '29 rádios sincronizadas automaticamente.');
  const asked = directory.stationRequests().slice(before);
  assert.deepEqual(asked.map((r) => r.url), [`${STATIONS_PATH}?hidebroken=true`]);
  assert.equal(await count(page), '29 estações');
  const names = await cardNames(page);
  for (const dropped of ['Rádio Fora do Ar', 'Rádio Maliciosa', 'Rádio Arquivo', 'Rádio SDS RS', 'Hunter FM Sertanejo']) assert.ok(!names.includes(dropped), dropped);
  // "Hunter FM Sertanejo" was a built-in favourite: its directory station carries the mark on
  assert.equal(await page.locator('.nav-btn', { hasText: 'Favoritos' }).locator('.nav-badge').textContent(), '1');
  assert.match(await card(page, 'Hunter.FM - Sertanejo').getAttribute('data-station-id'), /^rb-/);

  await page.getByLabel('Filtrar por região').selectOption('Sul');
  assert.deepEqual((await cardNames(page)).sort(), ['98 FM Curitiba', 'Atlântida FM Passo Fundo', 'Atlântida Florianópolis', 'Rádio Atlântida 94.3 FM Porto Alegre', 'Rádio Cidade Floripa', 'Rádio Mais Nova 98.1 Caxias', 'Rádio Vênus AM 1.100']);
  await page.getByLabel('Filtrar por região').selectOption('');
  await page.getByLabel('Filtrar por gênero').selectOption('pagode');
  assert.deepEqual(await cardNames(page), ['Rádio Mania 91,1 FM']);
  await page.getByLabel('Filtrar por gênero').selectOption('');

  // a logo that loads is shown; one that answers 404 leaves the radio icon, never a broken image
  await card(page, 'Rádio Atlântida 94.3 FM Porto Alegre').locator('.station-logo img').waitFor();
  const jovemPan = card(page, 'Jovem Pan FM São Paulo 100.9');
  await jovemPan.locator('.station-logo .logo-fallback').waitFor();
  assert.equal(await jovemPan.locator('.station-logo img').count(), 0);
  await page.close();
});

test('a synced station plays its stream, and one with a frequency and coordinates has its dot on the dial', async () => {
  const page = await openSynced();
  await card(page, 'Rádio Atlântida 94.3 FM Porto Alegre').click();
  const asked = stream.requests.length;
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await page.waitForFunction(() => {
    const audio = document.getElementById('live-audio');
    return audio && !audio.paused && audio.currentTime > 0;
  }, null, { timeout: 20_000 });
  assert.ok(stream.requests.slice(asked).some((r) => r.url === '/atlantida-poa'));

  await page.getByRole('button', { name: 'Roziva Vivo' }).click();
  await page.locator('.dial-map').waitFor();
  // FM stations with an in-band frequency and coordinates inside Brazil
  assert.equal(await page.locator('.dial-badge').textContent(), '7 estações em FM');
  // the playing station is the selected one: its frequency is on the display
  assert.equal(await page.getByTestId('dial-frequency').textContent(), '94,3 MHz');
  // BH FM's dot stands at its coordinates: the pointer over them shows its tooltip
  await page.waitForTimeout(300); // the map measures its panel 80 ms in
  const dot = await screenPoint(page, { latitude: -19.9167, longitude: -43.9345 });
  await page.mouse.move(dot.x, dot.y);
  const tooltip = page.locator('.leaflet-tooltip', { hasText: 'BH FM 102,1' });
  await tooltip.waitFor();
  assert.match(await tooltip.textContent(), /102\.1 FM/);
  await page.close();
});

test('a failed sync warns and keeps the synced list', async () => {
  const page = await openSynced();
  directory.setAnswer(() => ({ status: 503, body: 'Service Unavailable' }));
  try {
    await page.getByRole('button', { name: 'Sincronizar' }).click();
    await notice(page, 'Não foi possível atualizar agora. Mantive sua lista local intacta.');
    assert.equal(await count(page), '29 estações');
    await page.reload();
    await page.waitForSelector('.station-card');
    assert.equal(await count(page), '29 estações');
  } finally {
    directory.setAnswer(null);
  }
  await page.close();
});

test('10,000 stations: the catalogue and a favourite survive a reload, and no sync is due for a day', async () => {
  const original = stations;
  stations = () => generatedStations(10_000, new URL(stream.url).origin);
  try {
    const page = await openSynced();
    assert.equal(await count(page), '10000 estações');
    const first = page.locator('.station-card').first();
    const id = await first.getAttribute('data-station-id');
    // a favourite is stored as the favourite ids beside the catalogue; wait for them to land
    const favoritesStored = (marked) =>
      page.waitForFunction(async ({ favId, marked }) => {
        const db = await new Promise((r) => { const q = indexedDB.open('ondalume'); q.onsuccess = () => r(q.result); });
        const ids = await new Promise((r) => { const q = db.transaction('catalogue').objectStore('catalogue').get('ondalume.favorites.v1'); q.onsuccess = () => r(q.result); });
        db.close();
        return Array.isArray(ids) && ids.includes(favId) === marked;
      }, { favId: id, marked }, { polling: 200, timeout: 20_000 });
    await first.locator('.fav').click();
    await favoritesStored(true);
    const asked = directory.stationRequests().length;
    await page.reload();
    await page.waitForSelector('.station-card');
    assert.equal(await count(page), '10000 estações');
    assert.equal(await page.locator('.nav-btn', { hasText: 'Favoritos' }).locator('.nav-badge').textContent(), '1');
    assert.equal(await page.locator(`.station-card[data-station-id="${id}"] .fav`).getAttribute('aria-pressed'), 'true');
    // unmarked after the reload, it stays unmarked though the catalogue text still says favourite
    await page.locator(`.station-card[data-station-id="${id}"] .fav`).click();
    await favoritesStored(false);
    await page.reload();
    await page.waitForSelector('.station-card');
    assert.equal(await page.locator(`.station-card[data-station-id="${id}"] .fav`).getAttribute('aria-pressed'), 'false');
    // past the automatic sync's 650 ms: nothing asked, since the last sync is recent
    await page.waitForTimeout(1500);
    assert.equal(directory.stationRequests().length, asked);
    assert.equal(await page.evaluate(() => localStorage.getItem('ondalume.radios.v1')), null);
    await page.close();
  } finally {
    stations = original;
  }
});

test('a catalogue an older version kept in local storage moves to the new store once', async () => {
  const legacy = [{ id: 'local-1', name: 'Minha Rádio', city: 'Pelotas', state: 'RS', category: '', logo: '', streamUrl: stream.url, notes: 'antiga', favorite: true, source: 'local' }];
  const page = await openSeededPage(session.browser, session.shell.origin, {
    'ondalume.radios.v1': JSON.stringify(legacy),
    'ondalume.radios-last-sync.v1': String(Date.now()),
  });
  await page.waitForSelector('.station-card');
  assert.deepEqual(await cardNames(page), ['Minha Rádio']);
  assert.equal(await page.evaluate(() => localStorage.getItem('ondalume.radios.v1')), null);
  await page.reload();
  await page.waitForSelector('.station-card');
  assert.deepEqual(await cardNames(page), ['Minha Rádio']);
  await page.close();
});
