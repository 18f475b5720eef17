import { createRequire } from 'node:module';
const require = createRequire(new URL('../../tests/e2e/package.json', import.meta.url));
const { chromium } = require('playwright-core');

import { serveFolder } from './static_server.mjs';

const site = await serveFolder(process.argv[2]);
const base = site.url;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

/** A bridge that lists the given recordings and maps each path to the served file. */
async function openWith(files) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript((list) => {
    window.__ONDALUME__ = {
      label: 'main',
      async invoke(cmd) {
        return cmd === 'list_recordings' ? list : null;
      },
      async listen() {
        return () => {};
      },
      async emitTo() {},
      fileUrl: (p) => '/' + p.split('/').pop(),
      async pickFolder() {
        return null;
      },
    };
  }, files);
  await page.goto(base);
  return page;
}

const ms = (v) => `${v.toFixed(1)} ms`;

// ---- 1. the recordings view with 2,000 recordings --------------------------------------
{
  const files = Array.from({ length: 2000 }, (_, i) => ({
    name: `Radio ${String(i).padStart(4, '0')} - 2026-12-15 11-00.mp3`,
    path: `/rec/short.mp3?${i}`,
    size: 1_000_000 + i,
    modifiedAt: '15/12/2026 11:00',
  }));
  const page = await openWith(files);
  await page.waitForTimeout(500);
  // the view's module loads on its first visit; the runs measure drawing it, not loading it
  await page.click('nav button:has-text("Gravações")');
  await page.waitForSelector('.recording-list');
  const runs = [];
  for (let i = 0; i < 5; i++) {
    runs.push(
      await page.evaluate(async () => {
        const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const nav = (label) => [...document.querySelectorAll('nav button')].find((b) => b.textContent.includes(label));
        nav('Rádios').click();
        await frames();
        const t0 = performance.now();
        nav('Gravações').click();
        await frames();
        const ours = performance.now() - t0;
        const rows = document.querySelectorAll('.recording-row').length;
        const listed = Number(document.querySelector('.recording-list')?.getAttribute('data-count'));
        // reference: the same rows as plain HTML, no components
        const html = [...document.querySelectorAll('.recording-row')].map((r) => r.outerHTML).join('');
        nav('Rádios').click();
        await frames();
        const host = document.createElement('ul');
        host.className = 'recording-list';
        document.querySelector('.content-inner').appendChild(host);
        const t1 = performance.now();
        host.innerHTML = html;
        await frames();
        const reference = performance.now() - t1;
        host.remove();
        return { ours, reference, rows, listed };
      }),
    );
  }
  const median = (k) => runs.map((r) => r[k]).sort((a, b) => a - b)[2];
  console.log(`== 1. recordings view, ${runs[0].listed} recordings, ${runs[0].rows} rows drawn (median of 5, to the second frame)`);
  console.log(`   ours ${ms(median('ours'))} vs plain HTML ${ms(median('reference'))} -> ${(median('ours') / median('reference')).toFixed(2)}x`);

  // responsiveness while one of them plays: frame gaps over 3 s of position updates
  const gap = await page.evaluate(async () => {
    [...document.querySelectorAll('nav button')].find((b) => b.textContent.includes('Gravações')).click();
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    document.querySelector('.play-small').click();
    let last = performance.now();
    let worst = 0;
    const end = last + 3000;
    await new Promise((done) => {
      const tick = (t) => {
        worst = Math.max(worst, t - last);
        last = t;
        if (t < end) requestAnimationFrame(tick);
        else done();
      };
      requestAnimationFrame(tick);
    });
    return worst;
  });
  console.log(`   longest frame gap while a recording plays in the list: ${ms(gap)}`);
  await page.close();
}

// ---- 2. the editor on a 60-minute recording --------------------------------------------
{
  const page = await openWith([{ name: 'long.mp3', path: '/rec/long.mp3', size: 86_400_000, modifiedAt: '15/12/2026 11:00' }]);
  await page.waitForTimeout(500);
  const ours = await page.evaluate(async () => {
    const nav = [...document.querySelectorAll('nav button')].find((b) => b.textContent.includes('Gravações'));
    nav.click();
    // the view's module loads on its first visit
    while (!document.querySelector('[title="Cortar e salvar uma cópia"]')) await new Promise((r) => setTimeout(r, 20));
    await new Promise((r) => setTimeout(r, 200));
    let last = performance.now();
    let worst = 0;
    let stop = false;
    const tick = (t) => {
      worst = Math.max(worst, t - last);
      last = t;
      if (!stop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    // the page's own longest task: a frame gap longer than it is the machine's doing (other
    // processes holding both cores), not the page's work
    let longestTask = 0;
    new PerformanceObserver((list) => list.getEntries().forEach((e) => (longestTask = Math.max(longestTask, e.duration)))).observe({ type: 'longtask' });
    const t0 = performance.now();
    document.querySelector('[title="Cortar e salvar uma cópia"]').click();
    const until = (test) =>
      new Promise((done) => {
        const poll = () => (test() ? done(performance.now() - t0) : setTimeout(poll, 5));
        poll();
      });
    const markers = await until(() => document.querySelector('.editor .marker b') !== null);
    const duration = await until(() => /1:00:00/.test(document.querySelector('.editor-time')?.textContent ?? ''));
    const waveform = await until(() => document.querySelector('[data-role=waveform][data-ready=true]') !== null || /forma de onda não/.test(document.querySelector('.editor')?.textContent ?? ''));
    const worstToFirst = worst;
    // then the decoded waveform replaces the estimate: the page must keep drawing meanwhile
    const decoded = await Promise.race([
      until(() => document.querySelector('[data-peaks=decoded]') !== null),
      new Promise((r) => setTimeout(() => r(null), 180_000)),
    ]);
    stop = true;
    const failed = /forma de onda não/.test(document.querySelector('.editor').textContent);
    return { markers, duration, waveform, worst: worstToFirst, decoded, worstDecoding: worst, longestTask, failed };
  });
  const reference = await page.evaluate(async () => {
    let last = performance.now();
    let worst = 0;
    let stop = false;
    const tick = (t) => {
      worst = Math.max(worst, t - last);
      last = t;
      if (!stop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    let longestTask = 0;
    new PerformanceObserver((list) => list.getEntries().forEach((e) => (longestTask = Math.max(longestTask, e.duration)))).observe({ type: 'longtask' });
    const t0 = performance.now();
    const data = await (await fetch('/long.mp3')).arrayBuffer();
    const ctx = new AudioContext({ sampleRate: 8000 });
    await ctx.decodeAudioData(data);
    stop = true;
    await new Promise((r) => setTimeout(r, 100)); // the last long task's entry
    return { decode: performance.now() - t0, worst, longestTask };
  });
  console.log('== 2. editor on a 60-minute 192 kbit/s recording');
  console.log(`   markers shown after ${ms(ours.markers)}; duration known after ${ms(ours.duration)}`);
  console.log(`   waveform ${ours.failed ? 'FAILED' : 'ready'} after ${ms(ours.waveform)} vs bare fetch+decode ${ms(reference.decode)} -> ${(ours.waveform / reference.decode).toFixed(2)}x`);
  console.log(`   longest frame gap: editor ${ms(ours.worst)} vs bare decode ${ms(reference.worst)}`);
  console.log(`   decoded waveform after ${ours.decoded === null ? 'more than 180 s' : ms(ours.decoded)}; longest frame gap until then ${ms(ours.worstDecoding)} (goals: first drawing within 1 s, no gap over 100 ms)`);
  console.log(`   the page's longest task until then: editor ${ms(ours.longestTask)} vs bare decode ${ms(reference.longestTask)}`);
  await page.close();
}

await browser.close();
site.close();
