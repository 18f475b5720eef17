// Recording through the web shell with a loopback MP3 stream and the real FFmpeg: record from
// the player bar, stop, find the file listed, play and seek it, cut a section in the editor,
// delete with the confirmation; a scheduled entry started and stopped by the page's clock; and
// the warning when the file being recorded stops growing.
import assert from 'node:assert/strict';
import { mkdtemp, readdir, stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { directoryStation, makeMp3, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';
import { useShellSession } from './lib/ondalume.mjs';
import { nav, noticeText, openRecordingPage, openScheduledPage, probeSeconds } from './lib/recording_page.mjs';

let frozen;

/** A stream that sends a few seconds of audio at once and then nothing, keeping the line open. */
async function startFrozenStream(file) {
  const { readFile } = await import('node:fs/promises');
  const audio = await readFile(file);
  const sockets = new Set();
  const server = http.createServer((_request, response) => {
    response.writeHead(200, { 'Content-Type': 'audio/mpeg', 'Access-Control-Allow-Origin': '*' });
    response.write(audio);
  });
  server.on('connection', (s) => sockets.add(s));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${server.address().port}/frozen.mp3`,
    close: () =>
      new Promise((r) => {
        sockets.forEach((s) => s.destroy());
        if (server.listening) server.close(() => r());
        else r();
      }),
  };
}

const session = useShellSession('ondalume-recording-', async ({ scratch, closeLater }) => {
  const stream = closeLater(await startStreamServer({ file: makeMp3(path.join(scratch, 'tone.mp3'), 4), bytesPerSecond: 16_000 }));
  frozen = closeLater(await startFrozenStream(makeMp3(path.join(scratch, 'short.mp3'), 4)));
  const services = closeLater(await startJsonServer({
    '/api/v1/radios': { items: [directoryStation('teste', 'Rádio Teste', stream.url), directoryStation('parada', 'Rádio Parada', frozen.url)] },
  }));
  return { endpoints: { api: services.url, site: services.url } };
});

const openMain = (folder, options) => openRecordingPage(session.browser, session.shell.origin, folder, options);

const kb = (bytes) => (bytes < 1048576 ? `${Math.max(1, Math.round(bytes / 1024))} KB` : `${(bytes / 1048576).toFixed(1)} MB`);

test('record from the player bar, list, play and seek, cut a copy in the editor, delete it', async () => {
  const folder = await mkdtemp(path.join(session.scratch, 'manual-'));
  let page = await openMain(folder);
  await page.locator('.station-card[data-station-id="teste"]').click();
  await page.getByRole('button', { name: 'Gravar agora' }).click();
  await noticeText(page).filter({ hasText: 'Gravação de Rádio Teste iniciada em MP3.' }).waitFor({ timeout: 15_000 });
  const indicator = page.locator('[data-role=recording-indicator]');
  await indicator.filter({ hasText: /^GRAVANDO Rádio Teste · 00:00:0[4-9]$/ }).waitFor({ timeout: 15_000 });
  assert.equal(await indicator.getAttribute('title'), 'Gravando Rádio Teste');

  await page.getByRole('button', { name: 'Parar gravação de Rádio Teste' }).click();
  await noticeText(page).filter({ hasText: 'Gravação finalizada e salva.' }).waitFor({ timeout: 30_000 });
  const [name] = await readdir(folder);
  assert.match(name, /^Rádio Teste - \d{4}-\d{2}-\d{2} \d{2}-\d{2}\.mp3$/);
  const size = (await stat(path.join(folder, name))).size;
  assert.ok(probeSeconds(path.join(folder, name)) > 2);

  await nav(page, 'Gravações');
  const row = page.locator('.recording-row', { hasText: name });
  assert.match(await row.textContent(), new RegExp(`\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2} · ${kb(size)}`));
  // the file of the recording just made is no longer locked once it has stopped
  assert.equal(await row.getByRole('button', { name: 'Excluir gravação' }).isDisabled(), false);

  await page.close();
  page = await openMain(folder);
  await nav(page, 'Gravações');
  await page.getByRole('button', { name: 'Ouvir gravação' }).click();
  await page.waitForFunction(() => {
    const a = document.getElementById('recording-audio');
    return a && !a.paused && a.currentTime > 0;
  }, null, { timeout: 15_000 });
  await page.getByRole('slider', { name: 'Progresso da gravação' }).fill('2');
  await page.waitForFunction(() => document.getElementById('recording-audio').currentTime >= 2, null, { timeout: 10_000 });

  await page.getByRole('button', { name: 'Cortar e salvar uma cópia' }).click();
  assert.equal(await page.evaluate(() => document.getElementById('recording-audio').getAttribute('src')), null);
  await page.locator('[data-role=waveform][data-ready=true]').waitFor({ timeout: 20_000 });
  await page.getByRole('spinbutton', { name: 'Início' }).fill('1');
  await page.getByRole('spinbutton', { name: 'Início' }).press('Tab');
  await page.getByRole('spinbutton', { name: 'Fim' }).fill('3');
  await page.getByRole('spinbutton', { name: 'Fim' }).press('Tab');
  assert.match(await page.locator('.editor-length').textContent(), /Duração do trecho: 00:02$/);
  // text that is not a number changes nothing; a value out of range is clamped, and each field
  // then shows the marker it set
  const startField = page.getByRole('spinbutton', { name: 'Início' });
  const typeInto = async (field, text) => {
    await field.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type(text);
    await page.keyboard.press('Tab');
  };
  await typeInto(startField, '1e');
  assert.equal(await startField.inputValue(), '1.0');
  await typeInto(startField, '9');
  assert.equal(await startField.inputValue(), '2.9');
  await typeInto(startField, '1');
  assert.match(await page.locator('.editor-length').textContent(), /Duração do trecho: 00:02$/);
  await page.getByRole('button', { name: 'Salvar cópia editada' }).click();
  const copy = name.replace(/\.mp3$/, ' - editado.mp3');
  await noticeText(page).filter({ hasText: `Trecho salvo em ${copy}.` }).waitFor({ timeout: 30_000 });
  assert.equal(await page.locator('.editor').count(), 0);
  assert.ok(Math.abs(probeSeconds(path.join(folder, copy)) - 2) < 0.15);

  const copyRow = page.locator('.recording-row', { hasText: copy });
  await copyRow.waitFor();
  page.once('dialog', (dialog) => {
    assert.equal(dialog.message(), `Excluir a gravação “${copy}”? Esta ação não pode ser desfeita.`);
    void dialog.accept();
  });
  await copyRow.getByRole('button', { name: 'Excluir gravação' }).click();
  await noticeText(page).filter({ hasText: 'Gravação excluída.' }).waitFor();
  assert.deepEqual(await readdir(folder), [name]);
  assert.equal(await page.locator('.recording-row').count(), 1);
  await page.close();
});

test('a schedule for the current minute starts within 15 s and stops at its end minute', async () => {
  const folder = await mkdtemp(path.join(session.scratch, 'scheduled-'));
  const { page, runToStart } = await openScheduledPage(session.browser, session.shell.origin, folder, {
    radioId: 'teste',
    radioName: 'Rádio Teste',
    endTime: '22:01',
  });
  await nav(page, 'Gravações');
  await runToStart();
  const card = page.locator('[data-role=running-card]');
  assert.match(await card.textContent(), /^GRAVAÇÃO AGENDADA EM SEGUNDO PLANORádio Teste/);

  // the size read every 10 s shows on the card; the shown list is left alone meanwhile
  await page.waitForTimeout(3000);
  await page.clock.runFor(10_000);
  await page.locator('[data-role=running-size]').filter({ hasText: /KB$/ }).waitFor({ timeout: 10_000 });
  assert.equal(await page.locator('.recording-row').count(), 0);

  await page.clock.runFor(60_000); // to 22:01:23: a check falls inside the end minute
  await noticeText(page).filter({ hasText: 'Gravação finalizada e salva.' }).waitFor({ timeout: 30_000 });
  assert.equal(await card.count(), 0);
  const files = await readdir(folder);
  assert.equal(files.length, 1);
  await page.locator('.recording-row', { hasText: files[0] }).waitFor();
  await page.close();
});

test('a recording whose file stops growing shows a warning on the card and in the player bar', async () => {
  const folder = await mkdtemp(path.join(session.scratch, 'stalled-'));
  const page = await openMain(folder, { clock: new Date() });
  await page.locator('.station-card[data-station-id="parada"]').click();
  await page.getByRole('button', { name: 'Gravar agora' }).click();
  await noticeText(page).filter({ hasText: 'Gravação de Rádio Parada iniciada em MP3.' }).waitFor({ timeout: 15_000 });
  await nav(page, 'Gravações');
  const indicator = page.locator('[data-role=recording-indicator]');
  for (let i = 0; i < 5; i++) {
    await page.waitForTimeout(1500); // the size query reaches the backend in real time
    await page.clock.runFor(10_000);
  }
  await page.locator('[data-role=running-card] [role=alert]').waitFor({ timeout: 10_000 });
  assert.match(await indicator.textContent(), /SEM DADOS$/);
  assert.equal(
    (await page.locator('[data-role=running-card] [role=alert]').textContent()).trim(),
    'O arquivo não cresce há mais de 30 segundos. A rádio pode ter saído do ar.',
  );
  await page.getByRole('button', { name: 'Parar gravação de Rádio Parada' }).click();
  // FFmpeg waits inside its read of the silent stream and only sees the stop request once
  // the read returns: the stream going away ends it
  await frozen.close();
  await noticeText(page).filter({ hasText: 'Gravação finalizada e salva.' }).waitFor({ timeout: 60_000 });
  await page.close();
});
