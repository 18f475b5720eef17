// The update dialog's phases in Chromium through the web shell, with a scripted stand-in for the
// page's updater added to the shell's bridge object before the page runs, so that each phase can
// be held and looked at: offered without notes, the progress held at 99 % until the finish,
// installing and the restart request, a download of unknown size, a failed installation and
// trying again. The real updater route is in update-route.test.mjs.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { emptyDirectory, untilInteractive, useShellSession } from './lib/ondalume.mjs';

const session = useShellSession('ondalume-settings-update-', emptyDirectory);

/**
 * Runs in the page before its scripts: when the shell's script defines the bridge object, the
 * object gets an updater that answers from `window.__script` and a restart that is recorded.
 * Download events wait for the test to release them one by one (`window.__next`).
 */
function scriptedUpdater(script) {
  window.__script = script;
  window.__restarts = 0;
  window.__checks = 0;
  const updater = {
    async check(timeoutMs) {
      window.__checks++;
      window.__lastTimeout = timeoutMs;
      return window.__script.offer;
    },
    async downloadAndInstall(onEvent) {
      for (const event of window.__script.events) {
        await new Promise((resolve) => (window.__next = resolve));
        onEvent(event);
      }
      await new Promise((resolve) => (window.__next = resolve));
      if (window.__script.installFails) throw 'assinatura invalida';
    },
  };
  Object.defineProperty(window, '__ONDALUME__', {
    configurable: true,
    get: () => undefined,
    set(bridge) {
      Object.defineProperty(window, '__ONDALUME__', {
        value: Object.freeze({ ...bridge, updater, restart: async () => void window.__restarts++ }),
        configurable: false,
        writable: false,
      });
    },
  });
}

async function openMain(script) {
  const page = await session.browser.newPage();
  await page.addInitScript(scriptedUpdater, script);
  await page.goto(session.shell.origin + '/');
  await untilInteractive(page);
  return page;
}

/** Lets the scripted download take its next step. */
async function step(page) {
  await page.waitForFunction(() => typeof window.__next === 'function');
  await page.evaluate(() => {
    const next = window.__next;
    window.__next = null;
    next();
  });
}

const dialog = (page) => page.getByRole('dialog');
const events1000 = [
  { event: 'Started', data: { contentLength: 1000 } },
  { event: 'Progress', data: { chunkLength: 999 } },
  { event: 'Progress', data: { chunkLength: 1 } },
  { event: 'Finished' },
];

test('an offered update opens the dialog by itself; installing shows progress, then asks for the restart', async () => {
  const page = await openMain({ offer: { version: '0.3.0' }, events: events1000 });
  await dialog(page).waitFor({ timeout: 5000 });
  assert.equal(await dialog(page).getAttribute('aria-label'), 'Ondalume 0.3.0');
  await page.getByText('Uma nova versão do Ondalume está disponível.').waitFor();
  await page.getByText('Esta atualização é necessária para continuar com a versão mais recente.').waitFor();
  assert.equal(await page.evaluate(() => window.__lastTimeout), 5000);
  // the backdrop does not dismiss it
  await page.mouse.click(5, 5);
  assert.equal(await dialog(page).count(), 1);

  await page.getByRole('button', { name: 'Atualizar agora' }).click();
  await page.getByText('Baixando a atualização assinada...').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Aguarde' }).isDisabled(), true);
  const percent = () => page.locator('.update-percent').textContent();
  const bar = () => page.locator('.update-bar-fill').evaluate((e) => e.style.width);
  assert.equal(await percent(), '0%');
  assert.equal(await bar(), '12%'); // never thinner than 12 %
  await step(page); // Started
  await step(page); // 999 of 1000
  await page.locator('.update-percent').filter({ hasText: '99%' }).waitFor();
  await step(page); // the last byte: still 99 until the finish
  assert.equal(await percent(), '99%');
  await step(page); // Finished
  await page.getByText('Instalando e preparando a reinicialização...').waitFor();
  assert.equal(await percent(), '100%');
  assert.equal(await page.evaluate(() => window.__restarts), 0);
  await step(page); // installation done
  await page.waitForFunction(() => window.__restarts === 1);
  await page.close();
});

test('a download of unknown size shows "Baixando"; a failed installation offers to go on or to try again', async () => {
  const page = await openMain({
    offer: { version: '0.3.0', body: 'Correções de estabilidade.' },
    events: [{ event: 'Started', data: { contentLength: null } }, { event: 'Progress', data: { chunkLength: 10 } }],
    installFails: true,
  });
  await page.getByText('Correções de estabilidade.').waitFor({ timeout: 5000 });
  await page.getByRole('button', { name: 'Atualizar agora' }).click();
  await step(page);
  await step(page);
  await page.locator('.update-percent').filter({ hasText: 'Baixando' }).waitFor();
  assert.equal(await page.locator('.update-bar-fill').evaluate((e) => e.style.width), '12%');
  await step(page);
  await page.getByRole('heading', { name: 'Atualização não concluída' }).waitFor();
  await page.getByText('Não foi possível concluir a atualização. O aplicativo continua disponível nesta versão.').waitFor();
  assert.equal(await page.evaluate(() => window.__restarts), 0);

  // trying again checks again and, the update being still offered, reopens it
  await page.getByRole('button', { name: 'Tentar novamente' }).click();
  await page.getByRole('button', { name: 'Atualizar agora' }).waitFor();
  assert.equal(await page.evaluate(() => window.__checks), 2);

  await page.evaluate(() => (window.__script.offer = { version: '0.3.0' }));
  await page.getByRole('button', { name: 'Atualizar agora' }).click();
  await step(page);
  await step(page);
  await step(page);
  await page.getByRole('button', { name: 'Usar esta versão' }).click();
  assert.equal(await dialog(page).count(), 0);
  await page.close();
});
