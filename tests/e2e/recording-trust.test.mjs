// Recordings the user can trust, through the web shell with the real FFmpeg: a page loaded
// during a recording shows it and stops it; a recording whose stream fails says so and clears
// its indicator; the recording just made can be cut at once; the schedule form refuses times
// it could never keep; and a scheduled recording whose end passed while the page's clock
// jumped ahead still stops.
import assert from 'node:assert/strict';
import { mkdtemp, readdir } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { directoryStation, makeMp3, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';
import { useShellSession } from './lib/ondalume.mjs';
import { nav, noticeText, openRecordingPage, openScheduledPage, probeSeconds } from './lib/recording_page.mjs';

const session = useShellSession('ondalume-trust-', async ({ scratch, closeLater }) => {
  const stream = closeLater(await startStreamServer({ file: makeMp3(path.join(scratch, 'tone.mp3'), 4), bytesPerSecond: 16_000 }));
  // the same server answers 404 for the station that is off the air
  const services = closeLater(await startJsonServer({
    '/api/v1/radios': () => ({
      body: { items: [directoryStation('teste', 'Rádio Teste', stream.url), directoryStation('fora', 'Rádio Fora', `${services.url}/fora-do-ar`)] },
    }),
  }));
  return { endpoints: { api: services.url, site: services.url } };
});

const indicator = (page) => page.locator('[data-role=recording-indicator]');

const openMain = (folder) => openRecordingPage(session.browser, session.shell.origin, folder);

test('a page reloaded during a recording shows it with its true time and stops it; the new file can be cut at once', async () => {
  const folder = await mkdtemp(path.join(session.scratch, 'reload-'));
  const page = await openMain(folder);
  await page.locator('.station-card[data-station-id="teste"]').click();
  await page.getByRole('button', { name: 'Gravar agora' }).click();
  await indicator(page).filter({ hasText: /^GRAVANDO Rádio Teste · 00:00:0[3-9]$/ }).waitFor({ timeout: 15_000 });

  await page.reload();
  // the elapsed time goes on from the recording's start, not from the reload
  await indicator(page).filter({ hasText: /^GRAVANDO Rádio Teste · 00:00:0[4-9]$/ }).waitFor({ timeout: 15_000 });
  await nav(page, 'Gravações');
  await page.locator('[data-role=running-card]').filter({ hasText: 'GRAVAÇÃO EM ANDAMENTO' }).waitFor();
  await page.getByRole('button', { name: 'Parar gravação de Rádio Teste' }).click();
  await noticeText(page).filter({ hasText: 'Gravação finalizada e salva.' }).waitFor({ timeout: 30_000 });
  assert.equal(await indicator(page).count(), 0);
  const [name] = await readdir(folder);
  assert.ok(probeSeconds(path.join(folder, name)) > 3);

  // the row of the recording just made is unlocked as soon as it stops
  const row = page.locator('.recording-row', { hasText: name });
  assert.equal(await row.getByRole('button', { name: 'Excluir gravação' }).isDisabled(), false);
  await row.getByRole('button', { name: 'Cortar e salvar uma cópia' }).click();
  await page.locator('[data-role=waveform][data-ready=true]').waitFor({ timeout: 20_000 });
  await page.getByRole('spinbutton', { name: 'Fim' }).fill('2');
  await page.getByRole('spinbutton', { name: 'Fim' }).press('Tab');
  await page.getByRole('button', { name: 'Salvar cópia editada' }).click();
  const copy = name.replace(/\.mp3$/, ' - editado.mp3');
  await noticeText(page).filter({ hasText: `Trecho salvo em ${copy}.` }).waitFor({ timeout: 30_000 });
  await page.close();
});

test('a stream that answers 404 gives an error notice, no running indicator and no file', async () => {
  const folder = await mkdtemp(path.join(session.scratch, 'missing-'));
  const page = await openMain(folder);
  await page.locator('.station-card[data-station-id="fora"]').click();
  await page.getByRole('button', { name: 'Gravar agora' }).click();
  const failed = page.locator('.notice', { hasText: 'A gravacao de Rádio Fora parou' });
  await failed.waitFor({ timeout: 20_000 });
  assert.match(await failed.textContent(), /404 Not Found/);
  assert.equal(await indicator(page).count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Gravar agora' }).count(), 1);
  assert.deepEqual(await readdir(folder), []);
  await page.close();
});

test('the schedule form refuses an empty end and an end equal to the start', async () => {
  const page = await openMain(await mkdtemp(path.join(session.scratch, 'form-')));
  await page.locator('.station-card[data-station-id="teste"]').click();
  await page.getByRole('button', { name: 'Agendar gravação' }).click();
  const save = page.getByRole('button', { name: 'Salvar agendamento' });
  const end = page.locator('input[name=endTime]');
  const endError = page.locator('label', { has: end }).getByRole('alert');
  assert.equal(await save.isDisabled(), false);

  await end.fill('');
  assert.equal(await endError.textContent(), 'Informe o horário de término.');
  assert.equal(await save.isDisabled(), true);
  await end.fill('22:00');
  assert.equal(await endError.textContent(), 'O término precisa ser diferente do início.');
  assert.equal(await save.isDisabled(), true);
  await end.fill('01:00'); // the next day: fine
  assert.equal(await endError.count(), 0);
  await save.click();
  await noticeText(page).filter({ hasText: 'Gravação agendada.' }).waitFor();
  await page.close();
});

test('a scheduled recording whose end passed while the page clock jumped ahead stops at the next check', async () => {
  const folder = await mkdtemp(path.join(session.scratch, 'scheduled-'));
  const { page, start, runToStart } = await openScheduledPage(session.browser, session.shell.origin, folder, {
    radioId: 'teste',
    radioName: 'Rádio Teste',
    endTime: '22:05',
  });
  await runToStart();
  await page.waitForTimeout(2000); // some real audio

  // the computer sleeps through the end minute: the clock jumps to 22:40 without any timer
  const later = new Date(start);
  later.setHours(22, 40, 0, 0);
  await page.clock.setSystemTime(later);
  await page.clock.runFor(15_000);
  await noticeText(page).filter({ hasText: 'Gravação finalizada e salva.' }).waitFor({ timeout: 30_000 });
  assert.equal(await indicator(page).count(), 0);
  assert.equal((await readdir(folder)).length, 1);
  await page.close();
});
