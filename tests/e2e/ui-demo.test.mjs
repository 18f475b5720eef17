// The UI opened in an ordinary browser, without any shell: demonstration mode, the stored
// state and its defaults, the station list, notices, themes and the frame's measures. The
// built document is served as static files; the open directory's addresses are answered by
// the test, everything else of its hosts and of the product's is refused.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';

import { CHROMIUM, CHROMIUM_ARGS } from './lib/browser.mjs';
import { repoRoot } from './lib/ondalume.mjs';
import { radioBrowserStation } from './lib/radio_browser.mjs';

const dist = process.env.ONDALUME_UI_DIST ?? join(repoRoot, 'ui/dist');
const artifacts = process.env.ONDALUME_ARTIFACTS ?? join(repoRoot, 'artifacts');

// The open directory as the page reaches it: Radio Browser's server list, then one server.
const SERVER_LIST = 'https://all.api.radio-browser.info/json/servers';
const DIRECTORY = 'https://de1.api.radio-browser.info/json/stations/bycountrycodeexact/BR?hidebroken=true';
const items = [
  radioBrowserStation('poa-1', 'Gaúcha Sul', { state: 'Rio Grande do Sul', tags: 'Notícias,FM 93.7' }),
  radioBrowserStation('sp-am', 'Bandeirantes São Paulo', { state: 'São Paulo', tags: 'Esportes,AM 540' }),
  radioBrowserStation('xss', '<img src=x onerror="window.__pwned=1">', { state: 'rio grande do sul', tags: 'Pop,107.9 FM' }),
  radioBrowserStation('off', 'Desligada', { lastcheckok: 0 }),
  radioBrowserStation('rtmp', 'Outro esquema', { url: 'rtmp://127.0.0.1/e' }),
];

let server, origin, browser;
before(async () => {
  server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    const path = normalize(join(dist, url.pathname === '/' ? 'index.html' : url.pathname));
    if (!path.startsWith(dist)) return res.writeHead(403).end();
    try {
      const body = await readFile(path);
      const type = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }[extname(path)] ?? 'application/octet-stream';
      res.writeHead(200, { 'content-type': type }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
  await mkdir(artifacts, { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

/** A fresh browser profile; `storage` is put in place before the page's scripts run. */
async function open({ storage = {}, directory = { status: 200, body: items }, colorScheme = 'light', width = 1280, userAgent } = {}) {
  const context = await browser.newContext({ viewport: { width, height: 800 }, colorScheme, userAgent });
  let directoryCalls = 0;
  await context.route(/^https:\/\/[^/]*radio-browser\.info\//, (route) => route.abort());
  await context.route(SERVER_LIST, (route) => route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify([{ ip: '127.0.0.1', name: 'de1.api.radio-browser.info' }]) }));
  await context.route(DIRECTORY, (route) => {
    directoryCalls++;
    return route.fulfill({ status: directory.status, contentType: 'application/json', body: typeof directory.body === 'string' ? directory.body : JSON.stringify(directory.body) });
  });
  await context.route(/^https:\/\/(api\.ondalume|streams\.ondalume)/, (route) => route.abort());
  await context.addInitScript((seed) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of Object.entries(seed)) localStorage.setItem(k, v);
  }, storage);
  const page = await context.newPage();
  await page.goto(origin + '/');
  await page.waitForSelector('.station-count');
  return { context, page, directoryCalls: () => directoryCalls };
}

const noticeText = (page) => page.locator('.notice .notice-text').textContent();
const count = (page) => page.locator('.station-count').textContent();
const cardNames = (page) => page.locator('.station-card .card-name').allTextContents();
const nav = (page, label) => page.locator('.nav-btn .nav-label', { hasText: new RegExp(`^${label}$`) });
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
/** The catalogue's text in its own store (IndexedDB), once its first write has landed. */
const storedCatalogue = (page) =>
  page.evaluate(async () => {
    for (;;) {
      const db = await new Promise((r) => { const q = indexedDB.open('ondalume'); q.onsuccess = () => r(q.result); });
      const text = db.objectStoreNames.contains('catalogue')
        ? await new Promise((r) => { const q = db.transaction('catalogue').objectStore('catalogue').get('ondalume.radios.v1'); q.onsuccess = () => r(q.result); })
        : undefined;
      db.close();
      if (typeof text === 'string') return text;
      await new Promise((r) => setTimeout(r, 50));
    }
  });

test('first start: built-in list, SDS current, the five keys written, then the automatic sync', async () => {
  const { context, page } = await open({ directory: { status: 500, body: '{}' } });
  assert.equal(await count(page), '19 estações');
  assert.match(await page.locator('.player-bar').textContent(), /Rádio SDS RS/);
  // the catalogue has its own store; the other four keys are in local storage
  assert.equal(JSON.parse(await storedCatalogue(page)).length, 19);
  const keys = await page.evaluate(() => Object.keys(localStorage).sort());
  assert.deepEqual(keys, ['ondalume.schedules.v1', 'ondalume.selected', 'ondalume.settings.v1', 'ondalume.top-song-covers.v2']);
  assert.equal(await stored(page, 'ondalume.selected'), 'sds-rs');
  assert.equal(JSON.parse(await stored(page, 'ondalume.settings.v1')).folder, 'Downloads\\Ondalume');
  // the automatic sync fails: warning, list and last-sync untouched
  await page.waitForSelector('.notice');
  assert.equal(await noticeText(page), 'Não foi possível atualizar agora. Mantive sua lista local intacta.');
  assert.equal(await count(page), '19 estações');
  assert.equal(await stored(page, 'ondalume.radios-last-sync.v1'), null);
  await context.close();
});

test('damaged keys give their defaults and are written back', async () => {
  const { context, page } = await open({
    storage: {
      'ondalume.radios.v1': '{quebrado',
      'ondalume.settings.v1': '{"anonymousStatisticsEnabled":"true"}',
      'ondalume.theme.v1': '{"appearance":"sepia","colorTheme":"studio"}',
      'ondalume.selected': 'sumiu',
      'ondalume.radios-last-sync.v1': String(Date.now()),
    },
  });
  assert.equal(await count(page), '19 estações');
  assert.equal(JSON.parse(await storedCatalogue(page)).length, 19);
  assert.equal(JSON.parse(await stored(page, 'ondalume.settings.v1')).anonymousStatisticsEnabled, false);
  assert.match(await page.locator('.player-bar').textContent(), /Rádio SDS RS/);
  const attrs = await page.evaluate(() => [document.documentElement.dataset.appearance, document.documentElement.dataset.palette]);
  assert.deepEqual(attrs, ['light', 'studio']);
  await context.close();
});

test('an empty stored catalogue shows no player bar', async () => {
  const { context, page } = await open({ storage: { 'ondalume.radios.v1': '[]', 'ondalume.radios-last-sync.v1': String(Date.now()) } });
  assert.equal(await count(page), '0 estações');
  assert.equal(await page.locator('.player-bar').count(), 0);
  assert.equal(await page.locator('.empty-state h2').textContent(), 'Nenhuma rádio encontrada');
  await context.close();
});

test('a sync with a future last-sync time: directory merged, markup shown as text, search, filters and sorts', async () => {
  const { context, page } = await open({ storage: { 'ondalume.radios-last-sync.v1': String(Date.now() + 3600000) } });
  await page.waitForSelector('.notice');
  assert.equal(await noticeText(page), '3 rádios sincronizadas automaticamente.');
  assert.equal(await count(page), '3 estações');
  assert.deepEqual(await cardNames(page), ['<img src=x onerror="window.__pwned=1">', 'Bandeirantes São Paulo', 'Gaúcha Sul']);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.equal(await page.locator('.station-card[data-station-id="rb-xss"] .card-location').textContent(), 'RS');
  // the open directory dates no station: none is new
  assert.equal(await page.locator('.station-card .new-badge').count(), 0);

  const search = page.getByPlaceholder('Buscar por rádio, cidade, região ou gênero');
  await search.fill('SÃO');
  assert.deepEqual(await cardNames(page), ['Bandeirantes São Paulo']);
  await search.fill('sao');
  assert.equal(await page.locator('.empty-state h2').textContent(), 'Nenhuma rádio encontrada');
  await search.fill('');

  await page.getByLabel('Filtrar por região').selectOption('Sul');
  assert.equal(await count(page), '2 estações');
  await page.getByLabel('Filtrar por gênero').selectOption('Notícias');
  assert.deepEqual(await cardNames(page), ['Gaúcha Sul']);
  await page.getByLabel('Filtrar por região').selectOption('');
  await page.getByLabel('Filtrar por gênero').selectOption('');

  await page.getByLabel('Ordenar rádios').selectOption('frequency');
  assert.deepEqual(await cardNames(page), ['Gaúcha Sul', '<img src=x onerror="window.__pwned=1">', 'Bandeirantes São Paulo']);
  await page.getByLabel('Ordenar rádios').selectOption('newest');
  assert.deepEqual(await cardNames(page), ['<img src=x onerror="window.__pwned=1">', 'Bandeirantes São Paulo', 'Gaúcha Sul']);
  await context.close();
});

test('a manual sync that fails keeps the list; the heart toggles a favourite without selecting', async () => {
  const { context, page } = await open({ storage: { 'ondalume.radios-last-sync.v1': String(Date.now()) }, directory: { status: 200, body: { stations: [] } } });
  await page.locator('.station-card[data-station-id="energia"] .fav').click();
  assert.match(await page.locator('.player-bar').textContent(), /Rádio SDS RS/);
  assert.equal(await page.locator('.nav-btn', { hasText: 'Favoritos' }).locator('.nav-badge').textContent(), '3');
  await page.getByRole('button', { name: 'Sincronizar' }).click();
  await page.waitForSelector('.notice');
  assert.equal(await noticeText(page), 'Não foi possível atualizar agora. Mantive sua lista local intacta.');
  await nav(page, 'Favoritos').click();
  assert.equal(await count(page), '3 favoritas');
  await context.close();
});

test('demonstration mode: a built-in station awaiting its address, a failing stream, the record warning, and the theme attributes', async () => {
  const { context, page } = await open({ storage: { 'ondalume.radios-last-sync.v1': String(Date.now()) } });
  // no sync yet: the built-in stations have no stream address, and say so instead of playing
  const first = page.locator('.station-card').first();
  assert.equal(await first.locator('.card-status').textContent(), 'Endereço na próxima sincronização');
  assert.equal(await first.locator('.live-label').count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Ouvir' }).isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: 'Gravar agora' }).isDisabled(), true);
  assert.equal(await page.locator('[data-role=status-line]').textContent(), 'O endereço desta rádio chega com a próxima sincronização da lista.');

  await page.getByRole('button', { name: 'Adicionar rádio' }).first().click();
  // the form takes the keys at once
  await page.keyboard.type('Rádio Muda');
  await page.getByRole('textbox', { name: 'URL do stream' }).fill('http://127.0.0.1:9/muda.mp3');
  await page.getByRole('button', { name: 'Adicionar', exact: true }).click();
  await page.locator('.player-bar').filter({ hasText: 'Rádio Muda' }).waitFor();
  await page.getByRole('button', { name: 'Ouvir' }).click();
  await page.waitForSelector('.notice');
  assert.equal(await noticeText(page), 'Não foi possível iniciar esta rádio.');
  assert.equal(await page.locator('[data-role=status-line]').textContent(), 'Rádio indisponível');
  await page.getByRole('button', { name: 'Gravar agora' }).click();
  await page.waitForFunction(() => document.querySelector('.notice-text')?.textContent?.startsWith('Modo de demonstração'));
  assert.equal(await noticeText(page), 'Modo de demonstração: a gravação real funciona no aplicativo para computador.');
  await page.evaluate(() => {
    localStorage.setItem('ondalume.theme.v1', '{"appearance":"dark","colorTheme":"solar"}');
  });
  await page.reload();
  await page.waitForSelector('.station-count');
  const attrs = await page.evaluate(() => [document.documentElement.dataset.appearance, document.documentElement.dataset.palette]);
  assert.deepEqual(attrs, ['dark', 'solar']);
  await context.close();
});

for (const colorScheme of ['light', 'dark']) {
  test(`screenshots of the main views (${colorScheme})`, async () => {
    const { context, page } = await open({ colorScheme, storage: { 'ondalume.radios-last-sync.v1': String(Date.now()) } });
    const layout = await page.evaluate(() => {
      const r = (s) => document.querySelector(s).getBoundingClientRect();
      return { sidebar: r('.sidebar').width, bar: [r('.player-bar').left, r('.player-bar').height], nav: r('.nav-btn').height, card: r('.station-card').width };
    });
    assert.deepEqual([layout.sidebar, layout.bar[0], layout.bar[1], layout.nav], [224, 224, 96, 42]);
    assert.ok(layout.card >= 270);
    await page.screenshot({ path: join(artifacts, `ui-radios-${colorScheme}.png`) });
    for (const view of ['Favoritos', 'Agendamentos', 'Gravações', 'Configurações']) {
      await nav(page, view).click();
      await page.waitForTimeout(150);
      await page.screenshot({ path: join(artifacts, `ui-${view.normalize('NFD').replace(/[^A-Za-z]/g, '').toLowerCase()}-${colorScheme}.png`) });
    }
    await context.close();
  });
}

test('every icon of the main views is drawn and hidden from assistive technology', async () => {
  const { context, page } = await open({ storage: { 'ondalume.radios-last-sync.v1': String(Date.now()) } });
  // the icons laid out on the view: how assistive technology sees them and whether their
  // shapes are there
  const icons = () =>
    page.locator('svg.icon').evaluateAll((all) =>
      all
        .filter((svg) => svg.getBoundingClientRect().width > 0)
        .map((svg) => ({ hidden: svg.getAttribute('aria-hidden'), drawn: svg.getBBox().width > 0 })),
    );
  for (const view of ['Rádios', 'Favoritos', 'Roziva Vivo', 'Top músicas', 'Agendamentos', 'Gravações', 'Configurações', 'Contato', 'Sobre']) {
    await nav(page, view).click();
    const shown = await icons();
    assert.ok(shown.length > 0, view);
    for (const icon of shown) assert.deepEqual(icon, { hidden: 'true', drawn: true }, view);
  }
  await nav(page, 'Rádios').click();
  const heart = (id) => page.locator(`.station-card[data-station-id="${id}"] .fav svg`).getAttribute('fill');
  const before = await heart('energia');
  await page.locator('.station-card[data-station-id="energia"] .fav').click();
  assert.deepEqual([before, await heart('energia')], ['none', 'currentColor']);
  await context.close();
});

test('the text face is Segoe UI on Windows and the desktop\'s sans-serif elsewhere', async () => {
  const windows = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';
  for (const [userAgent, face] of [[undefined, 'sans-serif'], [windows, '"Segoe UI Variable", "Segoe UI", sans-serif']]) {
    const { context, page } = await open({ userAgent });
    assert.equal(await page.locator('.station-count').evaluate((el) => getComputedStyle(el).fontFamily), face);
    await context.close();
  }
});

test('at 1100 px the grid has exactly two columns and the content side space is 25 px', async () => {
  const { context, page } = await open({ width: 1100, storage: { 'ondalume.radios-last-sync.v1': String(Date.now()) } });
  const lefts = await page.locator('.station-card').evaluateAll((cards) => [...new Set(cards.map((c) => Math.round(c.getBoundingClientRect().left)))]);
  assert.equal(lefts.length, 2);
  const pad = await page.locator('.content').evaluate((el) => getComputedStyle(el).paddingLeft);
  assert.equal(pad, '25px');
  await context.close();
});
