// The UI for everyone, in Chromium against `ondalume --serve` at the smallest window (960 × 680):
// the axe-core rules on every view, a dialog and the mini page in both themes, with the default
// look and with more contrast asked; and the fixed chrome (player bar, notice, dialog) on top of
// every view, scrolled to the top and to the bottom.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';

import { directoryStation, makeMp3, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';
import { openSeededPage, useShellSession } from './lib/ondalume.mjs';

const SMALLEST = { width: 960, height: 680 };
const VIEWS = ['Rádios', 'Favoritos', 'Roziva Vivo', 'Top músicas', 'Agendamentos', 'Gravações', 'Configurações', 'Contato', 'Sobre'];
const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const session = useShellSession('ondalume-a11y-', async ({ scratch, closeLater }) => {
  const stream = closeLater(await startStreamServer({ file: makeMp3(path.join(scratch, 'tone.mp3'), 4) }));
  // enough stations for the list to scroll, a few with dial data for the Roziva Vivo
  const items = Array.from({ length: 24 }, (_, i) =>
    directoryStation(`r${i}`, `Rádio ${String(i + 1).padStart(2, '0')}`, stream.url, {
      broadcastType: 'FM', frequencyUnit: 'MHz', frequency: 88.1 + i, latitude: -15 - i / 10, longitude: -48,
    }));
  const services = closeLater(await startJsonServer({ '/api/v1/radios': { items } }));
  // no map tiles and no chart: views show their own empty states
  return { endpoints: { api: services.url, site: services.url, tiles: `${services.url}/tiles/{z}/{x}/{y}.png` } };
});

/** The main page at the smallest window, in one appearance, with a station chosen (so the player bar shows). */
async function openMain(appearance, contrast) {
  const page = await openSeededPage(session.browser, session.shell.origin, {
    'ondalume.theme.v1': JSON.stringify({ appearance, colorTheme: 'original' }),
  }, { viewport: SMALLEST });
  await page.emulateMedia({ contrast });
  await page.locator('.notice .notice-text').filter({ hasText: 'sincronizadas' }).waitFor();
  await page.locator('.station-card[data-station-id="r0"]').click();
  await page.locator('.player-bar').waitFor();
  return page;
}

const openView = (page, label) =>
  page.locator('.nav-btn', { has: page.locator('.nav-label', { hasText: new RegExp(`^${label}$`) }) }).click();

/** Serious and critical findings of axe on the page as it stands, one line each. */
async function axeFindings(page, { contrastAside }) {
  // evaluated through the browser's own channel: the page's policy allows no inline script
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  const found = await page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .flatMap((v) => v.nodes.map((n) => ({ id: v.id, where: n.target.join(' '), why: n.failureSummary ?? '' })));
  });
  return found.filter((f) => !(contrastAside && f.id === 'color-contrast')).map((f) => `${f.id} at ${f.where}: ${f.why.split('\n').slice(1, 2).join('').trim()}`);
}

for (const contrast of ['no-preference', 'more']) {
  // With the default look the design's own tones stand; with more contrast asked, nothing at all.
  const contrastAside = contrast === 'no-preference';
  test(`axe finds nothing serious on every view, a dialog and the mini page (contrast: ${contrast})`, async () => {
    const findings = [];
    for (const appearance of ['light', 'dark']) {
      const page = await openMain(appearance, contrast);
      for (const view of VIEWS) {
        await openView(page, view);
        await page.locator(`[data-view]`).first().waitFor();
        for (const f of await axeFindings(page, { contrastAside })) findings.push(`${appearance} ${view}: ${f}`);
      }
      await openView(page, 'Rádios');
      await page.getByRole('button', { name: 'Adicionar rádio' }).first().click();
      await page.getByRole('dialog', { name: 'Adicionar rádio' }).waitFor();
      for (const f of await axeFindings(page, { contrastAside })) findings.push(`${appearance} Adicionar rádio: ${f}`);
      await page.close();

      const mini = await session.browser.newPage();
      await mini.setViewportSize({ width: 360, height: 180 });
      await mini.emulateMedia({ contrast });
      await mini.goto(session.shell.origin + '/?mini=1');
      await mini.evaluate((a) => localStorage.setItem('ondalume.theme.v1', JSON.stringify({ appearance: a, colorTheme: 'original' })), appearance);
      await mini.reload();
      await mini.locator('.mini-player').waitFor();
      for (const f of await axeFindings(mini, { contrastAside })) findings.push(`${appearance} mini: ${f}`);
      await mini.close();
    }
    assert.deepEqual(findings, []);
  });
}

/** What the pointer would hit at the centre of `locator`'s box. */
const hitAt = (page, locator) =>
  locator.evaluate((el) => {
    const box = el.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return el.contains(hit);
  });

test('at 960 × 680 the player bar, the notice and dialogs lie over every view, at its top and bottom', async () => {
  for (const appearance of ['light', 'dark']) {
    const page = await openMain(appearance, 'no-preference');
    const play = page.locator('.player-bar .play-btn');
    // the sync's notice, still shown, lies over the list
    assert.ok(await hitAt(page, page.locator('.notice')), `${appearance}: the notice is covered`);
    for (const view of VIEWS) {
      await openView(page, view);
      for (const end of ['top', 'bottom']) {
        await page.locator('.content').evaluate((el, end) => (el.scrollTop = end === 'top' ? 0 : el.scrollHeight), end);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        assert.ok(await hitAt(page, play), `${appearance} ${view} (${end}): the play button is covered`);
      }
      // the last of the content clears the translucent bar
      const gap = await page.evaluate(
        () => document.querySelector('.player-bar').getBoundingClientRect().top - document.querySelector('.content-inner').getBoundingClientRect().bottom,
      );
      assert.ok(gap >= 0, `${appearance} ${view}: the content's end lies ${-gap} px under the player bar`);
    }

    // a click on play in the Roziva Vivo reaches the player, not the map behind it
    await openView(page, 'Roziva Vivo');
    const point = await page.getByTestId('listening-point').textContent();
    await play.click();
    await page.waitForFunction(() => !document.getElementById('live-audio').paused, null, { timeout: 20_000 });
    assert.equal(await page.getByTestId('listening-point').textContent(), point);

    await openView(page, 'Rádios');
    await page.getByRole('button', { name: 'Adicionar rádio' }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Adicionar rádio' });
    assert.ok(await hitAt(page, dialog.getByRole('textbox', { name: 'Nome da rádio' })), `${appearance}: the dialog is covered`);
    await page.close();
  }
});
