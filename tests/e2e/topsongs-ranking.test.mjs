// The Top songs view in Chromium against `ondalume --serve` with a loopback ranking server and
// loopback MusicBrainz and Cover Art Archive stand-ins: the ranking loads into the podium and
// the list, a found cover is served from the backend's cover cache through the asset scope,
// songs without a cover show the fallback picture, and a failing ranking server gives the
// view's warnings while the last ranking stays on screen.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { makePng, startJsonServer } from './lib/fake_servers.mjs';
import { openCleanMainPage, useShellSession } from './lib/ondalume.mjs';

const RANKING_PATH = '/rankings/json/ranking_dia.json';
const RANKING = {
  label: 'Ranking de hoje',
  generated_at: '2025-05-10T08:30:00-03:00',
  total_plays: 12345,
  items: [
    { rank: 1, name: 'Maria Azul - Canção do Mar', plays: 1500, history: { d1: 3 } },
    { rank: 2, name: 'Banda Leste - Sem Capa', plays: 1200, history: { d1: 2 } },
    { rank: 3, name: 'Trio Norte - Terceira', plays: 900 },
    { rank: 4, name: 'Só o título', plays: 800, history: { d1: 1 } },
    { rank: 5, name: 'Quinta Banda - Música Cinco', plays: 700, history: { d1: 9 } },
  ],
};

let covers;
let rankingAnswer = () => ({ status: 200, body: RANKING });

const session = useShellSession('ondalume-topsongs-', async ({ scratch, closeLater }) => {
  const coverPng = await readFile(makePng(path.join(scratch, 'cover.png'), '0x2255ee', '64x64'));
  const ranking = closeLater(await startJsonServer({ [RANKING_PATH]: () => rankingAnswer(), '/api/v1/radios': { items: [] } }));
  // one song has a release with a front cover; the search finds nothing for the others
  covers = closeLater(await startJsonServer({
    '/ws/2/recording/': (request) => {
      const query = new URL(request.url, 'http://x').searchParams.get('query') ?? '';
      const found = query.includes('Canção do Mar');
      return {
        status: 200,
        body: { recordings: found ? [{ score: 100, title: 'Canção do Mar', releases: [{ id: 'rel-1', title: 'Canção do Mar', status: 'Official' }] }] : [] },
      };
    },
    '/release/rel-1/front-500': () => ({ status: 200, body: coverPng, headers: { 'Content-Type': 'image/png' } }),
  }));
  return {
    endpoints: { api: ranking.url, site: ranking.url, musicbrainz: covers.url, coverart: covers.url },
    env: { XDG_DATA_HOME: path.join(scratch, 'data') },
  };
});

async function openMain() {
  const page = await openCleanMainPage(session.browser, session.shell.origin, { viewport: { width: 1400, height: 1000 } });
  // the directory sync shortly after start shows its own notice; let it pass first, so it
  // cannot replace the notices under test
  await noticeText(page).filter({ hasText: 'sincronizadas' }).waitFor();
  return page;
}

const noticeText = (page) => page.locator('.notice .notice-text');
const openTopSongs = (page) => page.getByRole('button', { name: 'Top músicas' }).click();

test('the ranking loads into podium and list, with cached covers and the fallback picture', async () => {
  rankingAnswer = () => ({ status: 200, body: RANKING });
  const page = await openMain();
  await openTopSongs(page);
  await page.locator('.podium-song').first().waitFor();

  assert.deepEqual(await page.locator('.summary-cell strong').allTextContents().then((t) => t.slice(0, 2)), ['Top 5', '12.345']);
  assert.deepEqual(await page.locator('.podium-song .podium-title').allTextContents(), ['Canção do Mar', 'Sem Capa', 'Terceira']);
  assert.equal(await page.locator('.podium-song.place-1 .podium-place').textContent(), 'MAIS TOCADA');
  assert.equal(await page.locator('.podium-song.place-2 .podium-place').textContent(), '2ª POSIÇÃO');
  assert.equal(await page.locator('.song-list .song-row').count(), 2);
  assert.equal(await page.locator('.song-row').first().locator('.song-text span').textContent(), 'Artista não informado');
  const badges = await page.locator('.movement').evaluateAll((els) => els.map((e) => [e.textContent, e.getAttribute('title')]));
  assert.deepEqual(badges, [
    ['+2', 'Subiu 2 posições'],
    ['-', 'Manteve a posição'],
    ['Novo', 'Novo no ranking'],
    ['-3', 'Caiu 3 posições'],
    ['+4', 'Subiu 4 posições'],
  ]);
  // an automatic load announces nothing (the directory sync may have its own notice up)
  assert.equal(await noticeText(page).filter({ hasText: 'Ranking' }).count(), 0);

  // the found cover arrives through the shell's file address; four lookups found nothing
  const first = page.locator('.podium-song.place-1 img.song-cover');
  await page.waitForFunction(
    (img) => !img.src.includes('cover-fallback') && img.complete && img.naturalWidth === 64,
    await first.elementHandle(),
    { timeout: 20_000 },
  );
  await page.waitForFunction(() => Object.keys(JSON.parse(localStorage.getItem('ondalume.top-song-covers.v2') ?? '{}')).length === 5, null, { timeout: 20_000 });
  const sources = await page.locator('img.song-cover').evaluateAll((imgs) => imgs.map((i) => i.src));
  assert.equal(sources.filter((src) => src.includes('cover-fallback')).length, 4);
  const fallback = await page.locator('.podium-song.place-2 img.song-cover').evaluate((img) => [img.complete, img.naturalWidth]);
  assert.deepEqual(fallback, [true, 512]);
  const cached = await readdir(path.join(session.scratch, 'data', 'br.com.ondalume.desktop', 'top-song-covers'));
  assert.equal(cached.length, 1);
  // the song without an artist is answered by the backend without a search
  const searches = () => covers.requests.filter((r) => r.url.startsWith('/ws/2/recording/')).length;
  assert.equal(searches(), 4);

  // back to the view later: every cover was checked just now, so nothing is asked again
  await page.getByRole('button', { name: 'Rádios', exact: true }).click();
  await openTopSongs(page);
  await page.locator('.podium-song').first().waitFor();
  await page.waitForTimeout(500);
  assert.equal(searches(), 4);
  await page.close();
});

test('a failing ranking server: the warnings, a retry that loads, and a refresh that keeps the last ranking', async () => {
  rankingAnswer = () => ({ status: 503, body: 'fora do ar' });
  const page = await openMain();
  await openTopSongs(page);
  await noticeText(page).filter({ hasText: 'Não foi possível carregar o ranking agora.' }).waitFor();
  await page.getByRole('heading', { name: 'Ranking indisponível' }).waitFor();

  rankingAnswer = () => ({ status: 200, body: RANKING });
  await page.getByRole('button', { name: 'Tentar novamente' }).click();
  await noticeText(page).filter({ hasText: 'Ranking diário atualizado.' }).waitFor();
  assert.equal(await page.locator('.podium-song').count(), 3);

  rankingAnswer = () => ({ status: 500, body: 'falhou' });
  await page.getByRole('button', { name: 'Atualizar' }).click();
  await noticeText(page).filter({ hasText: 'Não foi possível atualizar agora. Mantive o último ranking salvo.' }).waitFor();
  assert.equal(await page.locator('.podium-song').count(), 3);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('ondalume.top-songs.v1'))).label, 'Ranking de hoje');
  await page.close();
});
