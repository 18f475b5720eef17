// Top músicas from a loopback chart: with no ranking service configured, `ondalume --serve`
// reads the recorded Brazilian chart (Apple's most-played feed) from a loopback server. The
// view shows the chart's songs without plays, their movements since the chart the program
// held on an earlier day, and covers taken from the chart's own pictures when MusicBrainz
// has none, served from the cover cache through the asset scope.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { makePng, startJsonServer } from './lib/fake_servers.mjs';
import { ondalumeBinary, openCleanMainPage, repoRoot, useShellSession } from './lib/ondalume.mjs';

const CHART_PATH = '/api/v2/br/music/most-played/25/songs.json';
const RECORDED_HOST = 'https://is1-ssl.mzstatic.com';

let dataHome, services;
let chartAnswer;

// The recorded chart with its pictures moved to the loopback picture server.
async function recordedChart(pictureHost) {
  const text = await readFile(path.join(repoRoot, 'tests/fixtures/chart/most-played-br.json'), 'utf8');
  return JSON.parse(text.replaceAll(RECORDED_HOST, pictureHost));
}

const session = useShellSession('ondalume-chart-', async ({ scratch, closeLater }) => {
  dataHome = path.join(scratch, 'data');
  const coverPng = await readFile(makePng(path.join(scratch, 'cover.png'), '0xee5522', '64x64'));

  // one server for the chart, the directory, MusicBrainz (which knows none of the songs) and
  // the chart's pictures, of which only the 500-pixel ones exist
  const routes = {
    [CHART_PATH]: () => chartAnswer(),
    '/api/v1/radios': { items: [] },
    '/ws/2/recording/': { recordings: [] },
  };
  services = closeLater(await startJsonServer(new Proxy(routes, {
    get: (table, pathname) =>
      typeof pathname === 'string' && pathname.startsWith('/image/thumb/')
        ? () => (pathname.endsWith('/500x500bb.jpg')
          ? { status: 200, body: coverPng, headers: { 'Content-Type': 'image/png' } }
          : { status: 404, body: '' })
        : table[pathname],
  })));
  const today = await recordedChart(services.url);

  // The chart of an earlier day: the first and third songs swapped, the sixth not yet in it.
  // The program reads it once, and the day it holds it under is then moved into the past.
  const earlier = structuredClone(today);
  const results = earlier.feed.results;
  [results[0], results[2]] = [results[2], results[0]];
  results.splice(5, 1);
  chartAnswer = () => ({ status: 200, body: earlier });
  const endpoints = {
    api: '',
    chart: services.url + CHART_PATH,
    site: services.url,
    directory: services.url + '/api/v1/radios',
    musicbrainz: services.url,
    coverart: services.url,
  };
  const endpointsFile = path.join(scratch, 'endpoints.json');
  await writeFile(endpointsFile, JSON.stringify(endpoints));
  // (not spawnSync: the chart server answers from this same process)
  await promisify(execFile)(ondalumeBinary, ['--endpoints', endpointsFile, '--call', 'get_top_songs', '{}'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
  });
  const heldFile = path.join(dataHome, 'br.com.ondalume.desktop', 'top-songs-chart.json');
  const held = JSON.parse(await readFile(heldFile, 'utf8'));
  for (const day of held.days) day.day = '2000-01-02';
  await writeFile(heldFile, JSON.stringify(held));

  chartAnswer = () => ({ status: 200, body: today });
  return { endpoints, env: { XDG_DATA_HOME: dataHome } };
});

const noticeText = (page) => page.locator('.notice .notice-text');

test('Top músicas from a loopback chart', async () => {
  const page = await openCleanMainPage(session.browser, session.shell.origin, { viewport: { width: 1400, height: 1000 } });
  await noticeText(page).filter({ hasText: 'sincronizadas' }).waitFor();
  await page.getByRole('button', { name: 'Top músicas' }).click();
  await page.locator('.podium-song').first().waitFor();
  // the view names the chart it shows and links to it, rather than stations nobody monitors
  assert.equal(await page.locator('.page-sub').textContent(), 'As músicas mais tocadas no Brasil, segundo o ranking público da Apple Music.');
  assert.equal(await page.getByRole('link', { name: 'Ver o ranking público' }).getAttribute('href'), services.url + CHART_PATH);
  assert.equal(await page.getByText('Ver rankings no site').count(), 0);

  // 18 of the first 20 entries: one has no song name, one repeats an earlier song
  const captions = await page.locator('.summary-cell span').allTextContents();
  assert.deepEqual(captions, ['SELEÇÃO', 'ATUALIZADO']);
  const values = await page.locator('.summary-cell strong').allTextContents();
  assert.equal(values[0], 'Top 18');
  assert.match(values[1], /^\d\d\/\d\d\/\d{4}/);
  assert.deepEqual(await page.locator('.podium-title').allTextContents(), ['Saudade de Ontem', 'Vai Malandra do Cais', 'Coração de Maré']);
  assert.deepEqual(await page.locator('.podium-artist').allTextContents(), ['Luana Prado & Os Ventos', 'MC Jotapê', 'Duda Veloso']);
  assert.equal(await page.locator('.song-row').count(), 15);
  assert.deepEqual(await page.locator('.song-rank').allTextContents().then((r) => r.slice(9, 12)), ['13', '15', '16']);
  // no play counts anywhere, rather than "0 execuções"
  assert.equal(await page.locator('.top-songs').getByText('execuções').count(), 0);
  assert.equal(await page.locator('.song-plays').count(), 0);

  const badges = await page.locator('.movement').evaluateAll((els) => els.slice(0, 7).map((e) => [e.textContent, e.getAttribute('title')]));
  assert.deepEqual(badges, [
    ['+2', 'Subiu 2 posições'],
    ['-', 'Manteve a posição'],
    ['-2', 'Caiu 2 posições'],
    ['-', 'Manteve a posição'],
    ['-', 'Manteve a posição'],
    ['Novo', 'Novo no ranking'],
    ['-1', 'Caiu 1 posição'],
  ]);

  // MusicBrainz knows none of the songs: the first cover is the chart's 500-pixel picture,
  // downloaded into the cover cache and shown through the shell's file address
  const first = page.locator('.podium-song.place-1 img.song-cover');
  await page.waitForFunction(
    (img) => !img.src.includes('cover-fallback') && img.src.startsWith(location.origin) && img.complete && img.naturalWidth === 64,
    await first.elementHandle(),
    { timeout: 20_000 },
  );
  const cached = await readdir(path.join(dataHome, 'br.com.ondalume.desktop', 'top-song-covers'));
  assert.ok(cached.length >= 1 && cached.every((name) => name.endsWith('.png')), cached.join());
  const pictures = services.requests.filter((r) => r.url.startsWith('/image/thumb/'));
  assert.ok(pictures[0].url.endsWith('/500x500bb.jpg'));
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('ondalume.top-songs.v1'))).totalPlays, 0);
  await page.close();
});
