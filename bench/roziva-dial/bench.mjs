// Serves the built UI with a stand-in bridge and a directory of 10,000 stations (3,000 on FM,
// 3,000 on eFM, 2,000 on AM, 2,000 without a band), then measures in the page:
//  - a dial move: from the slider's input event to the frame after it, beside a bare frame;
//  - a band switch: from the press to the second frame after it (the dots are redrawn by then),
//    beside a press on the band already shown, which rebuilds nothing.
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { createRequire } from 'node:module';

const root = process.argv[2];
const require = createRequire(path.join(root, 'tests/e2e/package.json'));
const { chromium } = require('playwright-core');

function stations() {
  const out = [];
  const bands = [['FM', 'MHz', 3000, 87.5, 108, 0.1], ['FM', 'MHz', 3000, 76.1, 87.4, 0.1], ['AM', 'kHz', 2000, 520, 1710, 10], [undefined, undefined, 2000, 98, 98, 0]];
  let n = 0;
  for (const [type, unit, count, lo, hi, step] of bands) {
    for (let i = 0; i < count; i++, n++) {
      const steps = step ? Math.round((hi - lo) / step) : 0;
      const frequency = +(lo + ((i * 7) % (steps + 1)) * step).toFixed(1);
      out.push({ id: `s${n}`, name: `Rádio ${n}`, streamUrl: 'http://127.0.0.1:9/x', playerEnabled: true, city: 'Cidade', state: 'UF',
        broadcastType: type, frequencyUnit: unit, frequency, latitude: -33 + ((n * 37) % 3000) / 100, longitude: -73 + ((n * 53) % 4000) / 100 });
    }
  }
  return out;
}

const directory = JSON.stringify({ items: stations() });
const dist = path.join(root, 'ui/dist');
const types = { '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png', '.html': 'text/html' };
const server = http.createServer(async (req, res) => {
  const url = new URL(req.url, 'http://x');
  if (url.pathname === '/api/v1/radios') return res.writeHead(200, { 'Content-Type': 'application/json' }).end(directory);
  const file = path.join(dist, url.pathname === '/' ? 'index.html' : path.normalize(url.pathname));
  if (!file.startsWith(dist)) return res.writeHead(404).end();
  try {
    const body = await readFile(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' }).end(body);
  } catch {
    res.writeHead(404).end(); // map tiles too: the dial does not need them
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update'] });
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await page.addInitScript((origin) => {
    window.__ONDALUME__ = { label: 'main', config: { site: origin, api: origin, tiles: origin + '/{z}/{x}/{y}.png' },
      invoke: async () => null, listen: async () => () => {}, emitTo: async () => {}, fileUrl: (p) => p };
  }, origin);
  await page.goto(origin + '/');
  await page.waitForFunction(() => (localStorage.getItem('ondalume.radios.v1') ?? '').length > 100000, null, { timeout: 60_000 });
  await page.getByRole('button', { name: 'Roziva Vivo' }).click();
  await page.locator('.dial-map canvas').waitFor();
  await page.waitForTimeout(500);

  const figures = await page.evaluate(async () => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
    const slider = document.querySelector('.dial-slider');
    const audio = document.getElementById('live-audio');
    const move = [], bare = [];
    for (let i = 0; i < 200; i++) {
      let t = performance.now();
      slider.value = String(87.5 + (i % 205) * 0.1);
      slider.dispatchEvent(new Event('input', { bubbles: true }));
      await frame();
      move.push(performance.now() - t);
      t = performance.now();
      await frame();
      bare.push(performance.now() - t);
    }
    const playedDuringDrag = audio.getAttribute('src') !== null;
    const button = (label) => [...document.querySelectorAll('.band-switch button')].find((b) => b.textContent === label);
    const switchTimes = [], samePress = [];
    for (let i = 0; i < 10; i++) {
      for (const label of ['AM', 'FM']) {
        const t = performance.now();
        button(label).click();
        await frame();
        await frame();
        switchTimes.push(performance.now() - t);
      }
      const t = performance.now();
      button('FM').click();
      await frame();
      await frame();
      samePress.push(performance.now() - t);
    }
    return { move: [median(move), Math.max(...move)], bare: [median(bare), Math.max(...bare)], playedDuringDrag, switchTimes: [median(switchTimes), Math.max(...switchTimes)], samePress: [median(samePress), Math.max(...samePress)] };
  });
  const ms = ([m, max]) => `median ${m.toFixed(1)} ms, max ${max.toFixed(1)} ms`;
  console.log(`catalogue: 10,000 stations; the dial shows "${await page.locator('.dial-badge').textContent()}"`);
  console.log(`dial move to next frame:     ${ms(figures.move)}   (bare frame: ${ms(figures.bare)})`);
  console.log(`playback started while dragging: ${figures.playedDuringDrag ? 'yes' : 'no'}`);
  console.log(`band switch to dots redrawn: ${ms(figures.switchTimes)}   (press on the shown band: ${ms(figures.samePress)})`);
} finally {
  await browser.close();
  server.close();
}
