// The settings, contact and about views through the web shell: the statistics consent with
// its confirmation question, what gets counted, the contact form's rules, and the about view.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { catalogueEntry as entry, emptyDirectory, openSeededPage, useShellSession } from './lib/ondalume.mjs';

const session = useShellSession('ondalume-settings-views-', emptyDirectory);

const STATS = 'ondalume.anonymous-statistics.v1';

/** A main page on a stored catalogue of one directory station and one of the user's own. */
async function openMain({ consent = false } = {}) {
  const catalogue = [entry('radio-site', 'Rádio do Site', 'site'), entry('local-1700000000000', 'Minha Rádio', 'local')];
  const page = await openSeededPage(session.browser, session.shell.origin, {
    'ondalume.radios.v1': JSON.stringify(catalogue),
    'ondalume.radios-last-sync.v1': String(Date.now()), // no sync now
    'ondalume.settings.v1': JSON.stringify({ folder: 'Downloads\\Ondalume', anonymousStatisticsEnabled: consent, analyticsNextAttemptAt: 0 }),
  });
  await page.waitForSelector('.station-card');
  return page;
}

const consentSwitch = (page) => page.getByRole('switch', { name: 'Estatísticas anônimas' });
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const notice = (page, text) => page.locator('.notice .notice-text').filter({ hasText: text });

test('consent: declining the question changes nothing, accepting counts directory stations only, switching off erases', async () => {
  const page = await openMain();
  await page.locator('.station-card[data-station-id="radio-site"]').click();
  assert.equal(await stored(page, STATS), null, 'nothing is counted without consent');

  await page.getByRole('button', { name: 'Configurações' }).click();
  const questions = [];
  page.once('dialog', (d) => (questions.push(d.message()), d.dismiss()));
  await consentSwitch(page).click();
  assert.equal(questions.length, 1);
  assert.match(questions[0], /^Você autoriza o Ondalume a agregar estatísticas anônimas de uso\?/);
  assert.equal(await consentSwitch(page).isChecked(), false);
  assert.equal(await page.getByText('Desligadas por padrão').count(), 1);
  assert.equal(JSON.parse(await stored(page, 'ondalume.settings.v1')).anonymousStatisticsEnabled, false);

  page.once('dialog', (d) => d.accept());
  await consentSwitch(page).click();
  await notice(page, 'Estatísticas anônimas ativadas. O envio ficará disponível quando o servidor aceitar este contrato.').waitFor();
  assert.equal(await consentSwitch(page).isChecked(), true);
  await page.getByText('Os resumos ficam somente neste computador até o servidor aceitar o contrato de envio.').waitFor();

  await page.getByRole('button', { name: 'Rádios' }).click();
  await page.locator('.station-card[data-station-id="radio-site"]').click();
  await page.locator('.station-card[data-station-id="local-1700000000000"]').click();
  await page.locator('.station-card[data-station-id="radio-site"]').click();
  const days = JSON.parse(await stored(page, STATS));
  assert.equal(days.length, 1);
  assert.match(days[0].date, /^\d{4}-\d{2}-\d{2}$/);
  assert.deepEqual(Object.keys(days[0].stations), ['radio-site']);
  assert.equal(days[0].stations['radio-site'].selected, 2);

  await page.getByRole('button', { name: 'Configurações' }).click();
  await consentSwitch(page).click(); // no question when switching off
  await notice(page, 'As estatísticas locais não enviadas foram apagadas.').waitFor();
  assert.equal(await stored(page, STATS), null);
  assert.equal(await page.getByText('Os resumos ficam somente neste computador').count(), 0);
  await page.close();
});

test('settings: theme buttons restyle at once, restoring the defaults disables itself, the reconnect switch is informational', async () => {
  const page = await openMain();
  await page.getByRole('button', { name: 'Configurações' }).click();
  const restore = page.getByRole('button', { name: 'Restaurar padrão' });
  assert.equal(await restore.isDisabled(), true);
  await page.getByRole('button', { name: /Escuro/ }).click();
  await page.getByRole('button', { name: /Estúdio/ }).click();
  assert.deepEqual(await page.evaluate(() => [document.documentElement.dataset.appearance, document.documentElement.dataset.palette]), ['dark', 'studio']);
  assert.deepEqual(JSON.parse(await stored(page, 'ondalume.theme.v1')), { appearance: 'dark', colorTheme: 'studio' });
  assert.equal(await page.getByRole('button', { name: /Estúdio/ }).getAttribute('aria-pressed'), 'true');
  await restore.click();
  assert.equal(await restore.isDisabled(), true);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.palette), 'original');

  const reconnect = page.getByRole('switch', { name: 'Reconexão automática' });
  await reconnect.click();
  assert.equal(await reconnect.isChecked(), false);
  await page.getByRole('button', { name: 'Sobre' }).click();
  await page.getByRole('button', { name: 'Configurações' }).click();
  assert.equal(await page.getByRole('switch', { name: 'Reconexão automática' }).isChecked(), true);
  // the stored Windows-style default is shown as the real folder it means
  assert.match(await page.locator('[data-role=recordings-folder]').textContent(), /^[~/][^\\]*\/Ondalume$/);
  await page.close();
});

test('contact: a report from a card carries the station; the send button follows the form rules', async () => {
  const page = await openMain();
  await page.locator('.station-card[data-station-id="radio-site"] .report').click();
  await page.getByRole('heading', { name: 'Como podemos ajudar?' }).waitFor();
  assert.equal(await page.getByRole('button', { name: /Rádio fora do ar/ }).getAttribute('aria-pressed'), 'true');
  assert.equal(await page.getByPlaceholder('Nome da estação').inputValue(), 'Rádio do Site');

  const send = page.getByRole('button', { name: 'Abrir e-mail para enviar' });
  const message = page.getByRole('textbox', { name: 'Mensagem' });
  await message.fill('  abc  ');
  assert.equal(await send.isDisabled(), true);
  await message.fill('abcd');
  assert.equal(await send.isDisabled(), false);

  await page.getByRole('button', { name: /Nova rádio/ }).click();
  assert.equal(await page.getByPlaceholder('Ex.: São Paulo').inputValue(), 'Caxias do Sul');
  await page.getByPlaceholder('SP').fill('rsx');
  assert.equal(await page.getByPlaceholder('SP').inputValue(), 'rs'); // at most two characters
  const stream = page.getByRole('textbox', { name: 'URL do stream' });
  await stream.fill('ftp://radio.example/radio.mp3');
  assert.equal(await send.isDisabled(), true);
  await stream.fill('HTTPS://radio.example/radio.mp3');
  assert.equal(await send.isDisabled(), false);

  // the sidebar starts a fresh suggestion
  await page.getByRole('button', { name: 'Contato' }).click();
  assert.equal(await page.getByRole('button', { name: /Sugestões/ }).getAttribute('aria-pressed'), 'true');
  assert.equal(await page.getByRole('textbox', { name: 'Mensagem' }).inputValue(), '');
  assert.equal(await page.getByPlaceholder('Nome da estação').count(), 0);
  await page.close();
});

test('about: the version line and the link to the site', async () => {
  const page = await openMain();
  await page.getByRole('button', { name: 'Sobre' }).click();
  await page.getByText('Versão 0.2.8 · Canal estável').waitFor();
  const link = page.locator('.about-actions a');
  assert.equal(await link.getAttribute('target'), '_blank');
  assert.equal(await link.getAttribute('href'), session.endpoints.site);
  await page.close();
});
