// The Roziva Vivo dial in Chromium against `ondalume --serve`: a loopback directory with
// stations on all three bands, a loopback tile server with generated tiles, and a live ICY
// stream every station plays. Turning the dial with the keyboard, a dot click on the map, and
// the band and listening point kept across leaving the view.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { directoryStation, makeMp3, makePng, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';
import { openCleanMainPage, useShellSession } from './lib/ondalume.mjs';

const MAP_START_ZOOM = 4;

/** Serves one generated PNG for every /{z}/{x}/{y}.png and records the paths asked for. */
async function startTileServer(scratch) {
  const png = await readFile(makePng(path.join(scratch, 'tile.png'), '0xcfe3c8', '256x256'));
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    if (!/^\/\d+\/\d+\/\d+\.png$/.test(request.url)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' }).end(png);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    template: `http://127.0.0.1:${server.address().port}/{z}/{x}/{y}.png`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

let tiles;

// the default listening point stands in central Brazil (-14.235, -51.9253)
const GOIANIA = { latitude: -16.6869, longitude: -49.2648 }; // about 390 km away
const BRASILIA = { latitude: -15.7939, longitude: -47.8828 }; // about 470 km away

const session = useShellSession('ondalume-roziva-', async ({ scratch, closeLater }) => {
  const stream = closeLater(await startStreamServer({ file: makeMp3(path.join(scratch, 'tone.mp3'), 4) }));
  tiles = closeLater(await startTileServer(scratch));
  const station = (id, name, fields) => directoryStation(id, name, stream.url, { city: 'Cidade', state: 'UF', ...fields });
  const services = closeLater(await startJsonServer({
    '/api/v1/radios': {
      items: [
        // no city: the dial shows the state alone
        station('am-sp', 'Rádio AM Paulista', { broadcastType: 'AM', frequencyUnit: 'kHz', frequency: 1230, latitude: -23.55, longitude: -46.63, city: '', state: 'SP' }),
        station('efm-rj', 'Rádio Estendida', { broadcastType: 'FM', frequencyUnit: 'MHz', frequency: 84.1, latitude: -22.9, longitude: -43.17 }),
        // markup in a name must reach the tooltip as text
        station('fm-far', 'Rádio <b>Capital</b>', { broadcastType: 'FM', frequencyUnit: 'MHz', frequency: 90.1, ...BRASILIA, city: 'Brasília', state: 'DF' }),
        station('fm-near', 'Rádio Cerrado', { broadcastType: 'FM', frequencyUnit: 'MHz', frequency: 90.1, ...GOIANIA, city: 'Goiânia', state: 'GO' }),
        station('fm-south', 'Rádio Sul', { broadcastType: 'FM', frequencyUnit: 'MHz', frequency: 104.3, latitude: -30.03, longitude: -51.23 }),
      ],
    },
  }));
  return { endpoints: { api: services.url, site: services.url, tiles: tiles.template } };
});

async function openDial() {
  const page = await openCleanMainPage(session.browser, session.shell.origin, { viewport: { width: 1400, height: 1000 } });
  await page.locator('.notice-text').filter({ hasText: 'sincronizadas' }).waitFor();
  await page.getByRole('button', { name: 'Roziva Vivo' }).click();
  await page.locator('.dial-map .leaflet-tile-loaded').first().waitFor();
  return page;
}

const dialText = (page) => page.getByTestId('dial-frequency').textContent();
const tunedName = (page) => page.locator('.tuned-panel strong').textContent();
const selectedId = (page) => page.evaluate(() => localStorage.getItem('ondalume.selected'));
const playing = (page) =>
  page.waitForFunction(() => {
    const audio = document.getElementById('live-audio');
    return audio && !audio.paused && audio.currentTime > 0;
  }, null, { timeout: 20_000 });

/** Where a coordinate lies on the screen, from the map's Web Mercator projection at its zoom. */
async function screenPoint(page, centre, target, zoom = MAP_START_ZOOM) {
  const world = 256 * 2 ** zoom;
  const project = ({ latitude, longitude }) => {
    const sin = Math.sin((latitude * Math.PI) / 180);
    return { x: ((longitude + 180) / 360) * world, y: (0.5 - Math.log((1 + sin) / (1 - sin)) / (4 * Math.PI)) * world };
  };
  const box = await page.locator('.dial-map').boundingBox();
  const a = project(centre);
  const b = project(target);
  return { x: box.x + box.width / 2 + (b.x - a.x), y: box.y + box.height / 2 + (b.y - a.y) };
}

test('the dial opens on FM at the lowest station, with tiles from the configured address', async () => {
  const page = await openDial();
  assert.equal(await page.locator('.dial-badge').textContent(), '3 estações em FM');
  assert.equal(await dialText(page), '90,1 MHz');
  assert.equal(await tunedName(page), 'Rádio Cerrado');
  assert.equal(await page.locator('.tuned-caption').textContent(), 'ESTAÇÃO MAIS PRÓXIMA');
  assert.equal(await page.getByTestId('listening-point').textContent(), '-14.2350, -51.9253');
  assert.ok(tiles.requests.some((url) => url.startsWith(`/${MAP_START_ZOOM}/`)), `tile requests: ${tiles.requests.join(' ')}`);
  assert.deepEqual(
    await page.locator('.match .match-text strong').allTextContents(),
    ['Rádio Cerrado', 'Rádio <b>Capital</b>'],
  );
  // nothing plays until the dial is committed
  assert.equal(await page.evaluate(() => document.getElementById('live-audio').paused), true);
  await page.close();
});

test('turning the dial with the keyboard tunes and plays the nearest station on release', async () => {
  const page = await openDial();
  const slider = page.locator('.dial-slider');
  await slider.focus();
  await page.keyboard.press('ArrowLeft');
  assert.equal(await dialText(page), '90,0 MHz');
  assert.equal(await page.locator('.stereo-lamp').textContent(), 'SEM SINAL');
  assert.equal(await page.locator('.tuned-panel.empty strong').textContent(), 'Nenhuma rádio cadastrada');

  // Home moves the dial to the band's start without tuning
  await page.keyboard.press('Home');
  assert.equal(await dialText(page), '87,5 MHz');
  assert.equal(await page.evaluate(() => document.getElementById('live-audio').getAttribute('src')), null);

  await page.keyboard.press('End');
  for (let i = 0; i < 36; i++) await page.keyboard.press('ArrowLeft'); // 108,0 down to 104,4
  assert.equal(await dialText(page), '104,4 MHz');
  assert.equal(await page.evaluate(() => document.getElementById('live-audio').getAttribute('src')), null);
  await page.keyboard.press('ArrowLeft'); // 104,3: Rádio Sul
  await playing(page);
  assert.equal(await selectedId(page), 'fm-south');
  assert.equal(await page.locator('.stereo-lamp').textContent(), 'STEREO');
  await page.locator('.tuned-caption').filter({ hasText: 'NO AR AGORA' }).waitFor();

  // the step button snaps and moves to the next station frequency, wrapping round
  await page.getByRole('button', { name: 'Próxima estação' }).first().click();
  assert.equal(await dialText(page), '90,1 MHz');
  await page.waitForFunction(() => localStorage.getItem('ondalume.selected') === 'fm-near');
  await playing(page);
  await page.close();
});

test('a dot click tunes the farther station on a frequency and moves the listening point onto it', async () => {
  const page = await openDial();
  const centre = { latitude: -14.235, longitude: -51.9253 };
  const dot = await screenPoint(page, centre, BRASILIA);
  await page.mouse.move(dot.x, dot.y);
  const tooltip = page.locator('.leaflet-tooltip');
  await tooltip.waitFor();
  assert.equal(await tooltip.textContent(), 'Rádio <b>Capital</b>90,1 FM · Brasília, DF');
  assert.equal(await tooltip.locator('b').count(), 0);

  await page.mouse.click(dot.x, dot.y);
  await page.waitForFunction(() => localStorage.getItem('ondalume.selected') === 'fm-far');
  await playing(page);
  assert.equal(await page.getByTestId('listening-point').textContent(), '-15.7939, -47.8828');
  assert.equal(await tunedName(page), 'Rádio <b>Capital</b>');
  assert.match(await page.locator('.tuned-place').textContent(), /^Brasília, DF · 1 m$/);
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('ondalume.dial-location.v1'))), BRASILIA);
  await page.close();
});

test('leaving and reopening the view restores the band and the listening point', async () => {
  const page = await openDial();
  await page.getByRole('group', { name: 'Faixa do rádio' }).getByRole('button', { name: 'AM' }).click();
  assert.equal(await page.locator('.dial-badge').textContent(), '1 estação em AM');
  assert.equal(await dialText(page), '1.230 kHz');
  assert.equal(await page.locator('.stereo-lamp').textContent(), 'SINTONIZADA');
  assert.match(await page.locator('.tuned-place').textContent(), /^SP · \d/);
  assert.match(await page.locator('.match .match-text span').first().textContent(), /^SP$/);
  // a click on the map, away from any dot, moves the listening point
  const box = await page.locator('.dial-map').boundingBox();
  await page.mouse.click(box.x + 40, box.y + 40);
  await page.waitForFunction(() => !localStorage.getItem('ondalume.dial-location.v1').includes('-14.235'));
  const point = await page.getByTestId('listening-point').textContent();
  assert.notEqual(point, '-14.2350, -51.9253');

  await page.getByRole('button', { name: 'Rádios', exact: true }).click();
  assert.equal(await page.locator('.dial-map').count(), 0);
  await page.getByRole('button', { name: 'Roziva Vivo' }).click();
  await page.getByRole('button', { name: 'AM', pressed: true }).waitFor();
  assert.equal(await page.getByTestId('listening-point').textContent(), point);
  assert.equal(await page.evaluate(() => localStorage.getItem('ondalume.dial-band.v1')), 'am');
  await page.close();
});
