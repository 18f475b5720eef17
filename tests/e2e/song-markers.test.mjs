// A recording's songs in the editor, through the web shell: a recording whose chapters name
// three songs shows their count in the list, their labelled lines on the waveform (over the
// first drawing and over the decoded one) and their list, and "Cortar esta música" saves one
// song as a copy named after it, with its own marker.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { emptyDirectory, openSeededPage, useShellSession } from './lib/ondalume.mjs';
import { settingsText } from './lib/recording_page.mjs';

let folder;
const recording = 'Rádio Teste - 2026-12-15 22-48';
const songs = [
  [0, 'Ana & "Banda" - Primeira'],
  [4, "Zé – Canção d'água"],
  [8, 'Vinheta'],
];

/** 12 s of tone at 192 kbit/s with FFmpeg's own chapters, as another tool may have left them. */
async function makeRecording(file) {
  const metadata = [';FFMETADATA1'];
  songs.forEach(([start, title], i) => {
    const end = i + 1 < songs.length ? songs[i + 1][0] : 12;
    metadata.push('[CHAPTER]', 'TIMEBASE=1/1000', `START=${start * 1000}`, `END=${end * 1000}`, `title=${title}`);
  });
  const chapters = path.join(session.scratch, 'chapters.txt');
  await writeFile(chapters, metadata.join('\n') + '\n');
  const run = spawnSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'sine=frequency=440:duration=12',
    '-i', chapters, '-map', '0:a', '-map_chapters', '1', '-c:a', 'libmp3lame', '-b:a', '192k', file]);
  if (run.status !== 0) throw new Error(`ffmpeg failed: ${run.stderr}`);
}

function chaptersOf(file) {
  const run = spawnSync('ffprobe', ['-v', 'error', '-show_chapters', '-show_format', '-of', 'json', file], { encoding: 'utf8' });
  return JSON.parse(run.stdout);
}

const session = useShellSession('ondalume-songs-', async (held) => {
  folder = path.join(held.scratch, 'gravacoes');
  await mkdir(folder);
  await makeRecording(path.join(folder, `${recording}.mp3`));
  return emptyDirectory(held);
});

const markerLabels = (page) =>
  page.locator('[data-role=waveform] [part~="marker"]').evaluateAll((lines) => lines.map((l) => l.textContent));

test('the songs of a recording are drawn, listed and cut out one by one', async () => {
  const page = await openSeededPage(session.browser, session.shell.origin, { 'ondalume.settings.v1': settingsText(folder) });
  await page.locator('nav button', { hasText: 'Gravações' }).click();

  const row = page.locator('.recording-row', { hasText: `${recording}.mp3` });
  await row.locator('.song-count', { hasText: '3 músicas' }).waitFor({ timeout: 15_000 });
  await row.getByRole('button', { name: 'Cortar e salvar uma cópia' }).click();

  const waveform = page.locator('[data-role=waveform][data-ready=true]');
  await waveform.waitFor({ timeout: 20_000 });
  await page.locator('[data-role=waveform] [part~="marker"]').nth(2).waitFor({ timeout: 15_000 });
  assert.deepEqual(await markerLabels(page), songs.map(([, title]) => title));
  await page.locator('[data-role=waveform][data-peaks=decoded]').waitFor({ timeout: 20_000 });
  await page.locator('[data-role=waveform] [part~="marker"]').nth(2).waitFor({ timeout: 15_000 });
  assert.deepEqual(await markerLabels(page), songs.map(([, title]) => title), 'the lines stay over the decoded waveform');

  const list = page.locator('.editor-song');
  assert.deepEqual(await list.locator('.song-name').allTextContents(), songs.map(([, title]) => title));
  assert.deepEqual(await list.locator('.song-time').allTextContents(), ['00:00', '00:04', '00:08']);
  await list.nth(1).getByRole('button', { name: 'Cortar esta música' }).click();
  assert.equal(await page.locator('.editor-markers .marker b').allTextContents().then((t) => t.join(' ')), '00:04 00:08');
  assert.match(await list.nth(1).getAttribute('class'), /chosen/);

  await page.getByRole('button', { name: 'Salvar cópia editada' }).click();
  const copy = `${recording} - Canção d'água.mp3`;
  await page.locator('.notice .notice-text', { hasText: `Trecho salvo em ${copy}.` }).waitFor({ timeout: 30_000 });
  const probed = chaptersOf(path.join(folder, copy));
  assert.ok(Math.abs(Number(probed.format.duration) - 4) < 0.15);
  assert.deepEqual(probed.chapters.map((c) => [Number(c.start_time), c.tags.title]), [[0, "Zé – Canção d'água"]]);
  await page.locator('.recording-row', { hasText: copy }).locator('.song-count', { hasText: '1 música' }).waitFor({ timeout: 15_000 });
  await page.close();
});
