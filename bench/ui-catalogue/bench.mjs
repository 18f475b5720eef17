// See README.md. Usage: node bench.mjs <repository root> [stations]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { extname, join, normalize, resolve } from 'node:path';

const root = process.argv[2];
const N = Number(process.argv[3] ?? 10000);
const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const ts = require(join(root, 'ui/node_modules/typescript'));

// resolved, so the served paths below can be checked against it
const dist = resolve(process.env.ONDALUME_UI_DIST ?? join(root, 'ui/dist'));
const GENRES = ['Pop', 'Sertanejo', 'Rock', 'Forró', 'Pagode', 'Notícias', 'Gospel', 'MPB', 'Funk', 'Eletrônica'];
const REGIONS = ['Sul', 'Sudeste', 'Centro-Oeste', 'Nordeste', 'Norte'];
const CITIES = ['São Paulo', 'Porto Alegre', 'Recife', 'Manaus', 'Goiânia', 'Curitiba', 'Salvador', 'Belém'];

function directory(n) {
  const items = [];
  for (let i = 0; i < n; i++) {
    const fm = i % 3 !== 0;
    items.push({
      id: `dir-${i}`,
      name: `Rádio ${CITIES[i % CITIES.length]} ${i}`,
      streamUrl: `http://stream.invalid/${i}.mp3`,
      playerEnabled: i % 17 !== 0,
      city: CITIES[i % CITIES.length],
      state: 'SP',
      country: 'BR',
      region: REGIONS[i % REGIONS.length],
      genres: [GENRES[i % GENRES.length], GENRES[(i * 7) % GENRES.length]],
      broadcastType: fm ? 'FM' : 'AM',
      frequency: fm ? 88 + (i % 200) / 10 : 540 + (i % 100) * 10,
      frequencyUnit: fm ? 'MHz' : 'kHz',
      dialLabel: fm ? `${(88 + (i % 200) / 10).toFixed(1)} FM` : `${540 + (i % 100) * 10} AM`,
      latitude: -30 + (i % 300) / 10,
      longitude: -60 + (i % 250) / 10,
      websiteUrl: `https://radio${i}.invalid/`,
      createdAt: new Date(Date.UTC(2026, 0, 1) + (i % 400) * 86400000).toISOString(),
      logoUrl: '',
    });
  }
  return items;
}

/** 50,000 items where most fields have the wrong type and names carry markup. */
function hostileDirectory(n) {
  const odd = [null, 7, 'x', [], {}, true, -1e308, '<script>alert(1)</script>'];
  const items = [];
  for (let i = 0; i < n; i++) {
    const w = odd[i % odd.length];
    items.push(
      i % 9 === 0
        ? w
        : {
            id: i % 11 === 0 ? i : `bad-${i}`,
            name: `<img src=x onerror="window.__pwned=1"> ${i}`,
            streamUrl: i % 4 === 0 ? `rtmp://x.invalid/${i}` : `http://x.invalid/${i}`,
            playerEnabled: i % 5 === 0 ? 0 : w ?? 1,
            city: w, state: w, region: w, genres: i % 2 ? w : ['Pop', w, '  '], frequency: w,
            latitude: w, longitude: w, websiteUrl: w, createdAt: w, logoUrl: w,
          },
    );
  }
  return items;
}

/** N stations in Radio Browser's shape, as the open directory answers for Brazil. */
function openDirectory(n) {
  const states = ['São Paulo', 'Rio Grande do Sul', 'bahia', 'AM', 'Goiás', 'Paraná', 'Ceará', 'Minas Gerais', ''];
  const stations = [];
  for (let i = 0; i < n; i++) {
    const hex = i.toString(16).padStart(12, '0');
    stations.push({
      changeuuid: `c0000000-0000-4000-8000-${hex}`, stationuuid: `5a000000-0000-4000-8000-${hex}`, serveruuid: null,
      name: `Rádio ${CITIES[i % CITIES.length]} ${i}${i % 3 ? ` FM ${(88 + (i % 200) / 10).toFixed(1)}` : ''}`,
      url: `http://stream.invalid/${i}.pls`, url_resolved: `http://stream.invalid/${i}.mp3`,
      homepage: `https://radio${i}.invalid/`, favicon: i % 4 ? `https://radio${i}.invalid/favicon.ico` : '',
      tags: `${GENRES[i % GENRES.length]},${GENRES[(i * 7) % GENRES.length]},brasil,música`,
      country: 'Brazil', countrycode: 'BR', iso_3166_2: null, state: states[i % states.length], language: 'portuguese',
      languagecodes: 'pt', votes: i % 500, lastchangetime: '2026-11-02 14:21:07', lastchangetime_iso8601: '2026-11-02T14:21:07Z',
      codec: 'MP3', bitrate: 128, hls: 0, lastcheckok: i % 23 ? 1 : 0, lastchecktime_iso8601: '2026-12-14T22:10:41Z',
      clickcount: i % 90, clicktrend: 0, ssl_error: 0,
      geo_lat: i % 5 ? -30 + (i % 300) / 10 : null, geo_long: i % 5 ? -60 + (i % 250) / 10 : null, has_extended_info: false,
    });
  }
  return stations;
}

const bodies = {
  normal: JSON.stringify({ items: directory(N) }),
  hostile: JSON.stringify({ items: hostileDirectory(50000) }),
  open: JSON.stringify(openDirectory(N)),
};
let which = 'normal';

// The UI's own modules, compiled one by one, so the page can time them beside their floors.
const MODULES = ['brazil', 'builtin', 'builtinMatch', 'directory', 'directoryFetch', 'frequency', 'openDirectory'];
const modules = {};
for (const name of MODULES) {
  const source = await readFile(join(root, `ui/src/stations/${name}.ts`), 'utf8');
  modules[`/bench-src/${name}.js`] = ts
    .transpileModule(source, { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } })
    .outputText.replace(/from '\.\/([A-Za-z]+)'/g, "from './$1.js'");
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };
const server = createServer(async (req, res) => {
  const url = new URL(req.url, 'http://x');
  if (url.pathname === '/api/v1/radios') {
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(bodies[which]);
    return;
  }
  if (url.pathname === '/json/stations/bycountrycodeexact/BR') {
    res.writeHead(200, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
    res.end(bodies.open);
    return;
  }
  if (modules[url.pathname]) {
    res.writeHead(200, { 'content-type': 'text/javascript' });
    res.end(modules[url.pathname]);
    return;
  }
  const path = normalize(join(dist, url.pathname === '/' ? 'index.html' : url.pathname));
  if (!path.startsWith(dist)) return res.writeHead(403).end();
  try {
    const data = await readFile(path);
    res.writeHead(200, { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream' });
    res.end(data);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;


const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  // gc() lets each timed run below start from a collected heap
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--js-flags=--expose-gc'],
});

/**
 * The main page with a stand-in bridge whose directory is this script's. `withIndexedDb` false
 * hides IndexedDB, so the catalogue is kept in local storage as before it moved.
 */
async function openApp({ withIndexedDb = true, syncDue = true } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(({ site, withIndexedDb, syncDue }) => {
    if (!withIndexedDb) Object.defineProperty(window, 'indexedDB', { value: undefined });
    if (!syncDue) localStorage.setItem('ondalume.radios-last-sync.v1', String(Date.now()));
    window.__ONDALUME__ = {
      label: 'main',
      invoke: async (cmd) => Promise.reject(`${cmd}: not in this benchmark`),
      listen: async () => () => {},
      emitTo: async () => {},
      fileUrl: (p) => p,
      config: { site, directory: `${site}/api/v1/radios` },
    };
    // when the first station card appears, from the start of the navigation
    new MutationObserver((_, observer) => {
      if (!document.querySelector('.station-card')) return;
      window.__firstCards = performance.now();
      observer.disconnect();
    }).observe(document, { childList: true, subtree: true });
  }, { site: origin, withIndexedDb, syncDue });
  await page.goto(origin + '/');
  await page.waitForSelector('.station-count');
  return { context, page };
}

const ms = (x) => `${x.toFixed(2)} ms`;
const mb = (x) => `${(x / 1048576).toFixed(1)} MB`;
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];

function line(label, ours, floor) {
  console.log(`${label.padEnd(44)} ${String(ours).padStart(22)}   floor ${floor}`);
}

try {
  console.log(`station catalogue, ${N} directory stations, Chromium ${browser.version()}`);
  const { context, page } = await openApp();
  // The heap is read after the inspector's full collection, which runs several passes: a single
  // gc() leaves what only dies on the next pass (the sync's worker messages, held by their
  // events), and that remainder came and went between runs.
  const cdp = await context.newCDPSession(page);
  const heapUsed = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  const heapBefore = await heapUsed();

  // 1. the automatic sync fills the list; the timings below wait for it, so that its worker
  // does not share the cores with only some of their runs
  const enabled = JSON.parse(bodies.normal).items.filter((it) => it.playerEnabled).length;
  await page.waitForFunction((n) => document.querySelector('.station-count')?.textContent === `${n} estações`, enabled, { timeout: 60000 });

  // 2. merge. Each timed run starts from a collected heap: run back to back, the merge and the
  // copy each paid in turn for collecting the garbage the other left. The first run is apart:
  // it is what a sync pays (its worker merges once, its code not yet compiled), and taken into
  // one median with the compiled runs it made the figure jump between the two.
  const merge = await page.evaluate(async (url) => {
    const { mergeDirectory } = await import('/bench-src/directory.js');
    const { builtinStations } = await import('/bench-src/builtin.js');
    const items = (await (await fetch(url)).json()).items;
    const current = builtinStations('');
    const ours = [], floor = [];
    for (let i = 0; i < 11; i++) {
      globalThis.gc();
      let t = performance.now();
      mergeDirectory(current, items);
      ours.push(performance.now() - t);
      globalThis.gc();
      t = performance.now();
      items.map((it) => ({ ...it }));
      floor.push(performance.now() - t);
    }
    return { ours, floor };
  }, origin + '/api/v1/radios');
  const firstAndLater = (runs) => `${ms(runs[0])} / ${ms(median(runs.slice(1)))}`;
  line(`directory merge (${N} items), first / later`, firstAndLater(merge.ours), firstAndLater(merge.floor) + ' (plain copy)');

  // 2b. the open directory: fetched, read within its bounds and mapped, then merged with the
  // built-in stations found in it (a first sync)
  const open = await page.evaluate(async (url) => {
    const { readJson, MAX_DIRECTORY_BYTES, DIRECTORY_TIMEOUT_MS } = await import('/bench-src/directoryFetch.js');
    const { openDirectoryItems } = await import('/bench-src/openDirectory.js');
    const { matchBuiltins } = await import('/bench-src/builtinMatch.js');
    const { mergeDirectory } = await import('/bench-src/directory.js');
    const { builtinStations } = await import('/bench-src/builtin.js');
    const limits = { maxBytes: MAX_DIRECTORY_BYTES, timeoutMs: DIRECTORY_TIMEOUT_MS };
    const ours = [], floor = [], merge = [], copy = [];
    let kept = 0;
    for (let i = 0; i < 7; i++) {
      let t = performance.now();
      const items = openDirectoryItems(await readJson(fetch, url, limits));
      ours.push(performance.now() - t);
      kept = items.length;
      t = performance.now();
      await (await fetch(url)).json();
      floor.push(performance.now() - t);
      const current = builtinStations('');
      globalThis.gc();
      t = performance.now();
      mergeDirectory(current, items, matchBuiltins(current, items));
      merge.push(performance.now() - t);
      globalThis.gc();
      t = performance.now();
      items.map((it) => ({ ...it }));
      copy.push(performance.now() - t);
    }
    return { ours, floor, merge, copy, kept };
  }, origin + '/json/stations/bycountrycodeexact/BR?hidebroken=true');
  line(`open directory fetched and mapped (${N})`, ms(median(open.ours)), ms(median(open.floor)) + ' (fetch and JSON parse)');
  line(`first open sync merge (${open.kept} kept)`, ms(median(open.merge)), ms(median(open.copy)) + ' (plain copy of these)');

  // 3. keystrokes, the garbage of the timings above collected first: it is the benchmark's
  await cdp.send('HeapProfiler.collectGarbage');
  const keys = await page.evaluate(async () => {
    const flush = async () => {
      for (let i = 0; i < 4; i++) await Promise.resolve();
      await new Promise((r) => setTimeout(r, 0));
    };
    const input = document.querySelector('input[type="search"]');
    const probe = document.createElement('input');
    const out = document.createElement('div');
    probe.addEventListener('input', () => (out.textContent = probe.value));
    document.body.append(probe, out);
    const ours = [], floor = [];
    for (const text of ['r', 'rá', 'rád', 'rádi', 'rádio', 'rádio r', 'rádio re', 'rádio rec']) {
      let t = performance.now();
      input.value = text;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      await Promise.resolve();
      await Promise.resolve();
      document.body.offsetHeight;
      ours.push(performance.now() - t);
      await flush();
      t = performance.now();
      probe.value = text;
      probe.dispatchEvent(new Event('input', { bubbles: true }));
      await Promise.resolve();
      await Promise.resolve();
      document.body.offsetHeight;
      floor.push(performance.now() - t);
      await flush();
    }
    const cards = document.querySelectorAll('.station-card').length;
    input.value = '';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await flush();
    probe.remove();
    out.remove();
    return { ours, floor, cards, label: document.querySelector('.station-count').textContent };
  });
  line('search keystroke, median / worst', `${ms(median(keys.ours))} / ${ms(Math.max(...keys.ours))}`, `${ms(median(keys.floor))} / ${ms(Math.max(...keys.floor))} (bare input)`);
  const cardsNow = await page.evaluate(() => document.querySelectorAll('.station-card').length);
  line('cards in the page (whole list shown)', `${cardsNow}`, `${enabled} stations listed`);

  // 4. sort orders
  const sorts = await page.evaluate(async (names) => {
    const select = document.querySelector('select[aria-label="Ordenar rádios"]');
    const result = {};
    for (const order of ['newest', 'frequency', 'name']) {
      const t = performance.now();
      select.value = order;
      select.dispatchEvent(new Event('change', { bubbles: true }));
      await Promise.resolve();
      await Promise.resolve();
      document.body.offsetHeight;
      result[order] = performance.now() - t;
      await new Promise((r) => setTimeout(r, 50));
    }
    const t = performance.now();
    names.slice().sort();
    result.floor = performance.now() - t;
    return result;
  }, JSON.parse(bodies.normal).items.filter((it) => it.playerEnabled).map((it) => it.name));
  line('sort change: newest / frequency / name', `${ms(sorts.newest)} / ${ms(sorts.frequency)} / ${ms(sorts.name)}`, ms(sorts.floor) + ' (default sort of names)');

  // 5. heap
  const heapAfter = await heapUsed();
  line(`JS heap with ${enabled} stations`, mb(heapAfter), mb(heapBefore) + ' (19 built-in stations)');

  // 6. the clock must leave the grid alone
  const ticks = await page.evaluate(async () => {
    const before = window.__ondalumeRenders.grid;
    await new Promise((r) => setTimeout(r, 3200));
    return window.__ondalumeRenders.grid - before;
  });
  line('grid renders during 3 clock ticks', `${ticks}`, '3 ticks');

  // 7. a hostile 50,000-item directory. The frame meter: started, it gives back the function
  // that stops it and tells the longest gap between frames meanwhile.
  await page.evaluate(() => {
    window.__watchFrames = () => {
      let worst = 0, last = performance.now(), running = true;
      const loop = () => {
        const now = performance.now();
        worst = Math.max(worst, now - last);
        last = now;
        if (running) requestAnimationFrame(loop);
      };
      requestAnimationFrame(loop);
      return () => {
        running = false;
        return worst;
      };
    };
  });
  which = 'hostile';
  const hostile = await page.evaluate(async () => {
    const stop = window.__watchFrames();
    const t = performance.now();
    [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Sincronizar')).click();
    await new Promise((resolve) => {
      const check = () => (document.querySelector('.notice') ? resolve() : setTimeout(check, 5));
      check();
    });
    const took = performance.now() - t;
    const worst = stop();
    return { took, worst, pwned: window.__pwned === 1, notice: document.querySelector('.notice')?.textContent };
  });
  which = 'normal';
  const normalSync = await page.evaluate(async () => {
    document.querySelector('.notice button')?.click();
    while (document.querySelector('.notice')) await new Promise((r) => setTimeout(r, 10));
    const t = performance.now();
    [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Sincronizar')).click();
    await new Promise((resolve) => {
      const check = () => (document.querySelector('.notice') ? resolve() : setTimeout(check, 5));
      check();
    });
    return performance.now() - t;
  });
  // the floor of the gap: the same answer fetched and read whole in the same page, nothing done
  // with it (on a busy machine the read alone leaves gaps)
  which = 'hostile';
  const bareFetch = await page.evaluate(async () => {
    const stop = window.__watchFrames();
    const t = performance.now();
    await (await fetch('/api/v1/radios')).arrayBuffer();
    const took = performance.now() - t;
    await new Promise((r) => requestAnimationFrame(r));
    return { took, worst: stop() };
  });
  which = 'normal';
  line('hostile 50,000-item sync, longest frame gap', `${ms(hostile.took)} / ${ms(hostile.worst)}`, ms(normalSync) + ` (sync of ${N} items)`);
  line('  bare fetch of the same answer, longest gap', `${ms(bareFetch.took)} / ${ms(bareFetch.worst)}`, 'the same page, nothing parsed');
  console.log(`  notice: ${hostile.notice}; markup ran as HTML: ${hostile.pwned ? 'YES' : 'no'}`);
  await context.close();

  // 8. a first start, to the first station cards: the catalogue read from IndexedDB, beside the
  // same page keeping it in local storage as it did before (IndexedDB hidden)
  const starts = { ours: [], floor: [] };
  for (let i = 0; i < 5; i++) {
    for (const [key, withIndexedDb] of [['ours', true], ['floor', false]]) {
      const run = await openApp({ withIndexedDb });
      await run.page.waitForFunction(() => window.__firstCards !== undefined);
      starts[key].push(await run.page.evaluate(() => window.__firstCards));
      await run.context.close();
    }
  }
  line('first start to the first station cards', ms(median(starts.ours)), ms(median(starts.floor)) + ' (catalogue in local storage)');

  // 9. a later start, the catalogue stored by the start before: the same two, reloaded
  const later = { ours: [], floor: [] };
  for (const [key, withIndexedDb] of [['ours', true], ['floor', false]]) {
    const run = await openApp({ withIndexedDb, syncDue: false });
    await run.page.waitForTimeout(300); // the first start's writes land
    for (let i = 0; i < 5; i++) {
      await run.page.reload();
      await run.page.waitForFunction(() => window.__firstCards !== undefined);
      later[key].push(await run.page.evaluate(() => window.__firstCards));
    }
    await run.context.close();
  }
  line('later start to the first station cards', ms(median(later.ours)), ms(median(later.floor)) + ' (catalogue in local storage)');
} finally {
  await browser.close();
  server.close();
}
