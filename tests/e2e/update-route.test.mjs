// The update flow through the web shell's real updater route, in Chromium. The web shell's
// program is `ondalume-testkey` (built to trust the update key in fixtures/), run from a copy
// named `ondalume-web` in a scratch folder beside stand-ins for its twins, so that an
// installation replaces the copies, never the build's own files. A loopback server offers the
// manifest and the package (a tar of the three programs, made by tar); the packages are signed
// with the real minisign.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmod, copyFile, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './lib/browser.mjs';
import { startJsonServer, startUpdateServer } from './lib/fake_servers.mjs';
import { startServe, testKeyBinary, untilInteractive } from './lib/ondalume.mjs';

const TEST_KEY = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures', 'updater-test.key');
const NOTES = 'Gravações mais estáveis e um novo visual.';

let scratch, services, browser, program, otherKey;

function minisign(args) {
  const run = spawnSync('minisign', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  if (run.status !== 0) throw new Error(`minisign ${args.join(' ')} failed: ${run.stderr}`);
}

/** The manifest's signature field: the Base64 of the .minisig file of `bytes`. */
async function sign(bytes, key = TEST_KEY) {
  const file = path.join(scratch, 'package');
  await writeFile(file, bytes);
  minisign(['-S', '-s', key, '-m', file, '-x', `${file}.minisig`]);
  return (await readFile(`${file}.minisig`)).toString('base64');
}

const PROGRAMS = ['ondalume', 'ondalume-desktop', 'ondalume-web'];
/** A stand-in for the web shell's twins (the command-line and desktop programs). */
const twinStandIns = (version) => ({
  ondalume: Buffer.from(`#!/bin/sh\necho ondalume ${version}\n`),
  'ondalume-desktop': Buffer.from(`#!/bin/sh\necho ondalume-desktop ${version}\n`),
});

/** The update package of a release: a gzip tar of the three programs. */
async function makePackage(webProgram, twins = twinStandIns('antigo')) {
  const folder = await mkdtemp(path.join(scratch, 'release-'));
  for (const [name, bytes] of Object.entries({ ...twins, 'ondalume-web': webProgram })) {
    await writeFile(path.join(folder, name), bytes);
  }
  const archive = path.join(folder, 'update.tar.gz');
  const run = spawnSync('tar', ['-czf', archive, '-C', folder, ...PROGRAMS]);
  if (run.status !== 0) throw new Error(`tar failed: ${run.stderr}`);
  return readFile(archive);
}

const programsIn = async (folder) => (await readdir(folder)).filter((name) => name !== 'data').sort();

function manifest(version, signature, updates) {
  return {
    version,
    notes: NOTES,
    pub_date: '2026-12-01T10:00:00Z',
    platforms: { 'linux-x86_64': { url: updates.packageUrl, signature } },
  };
}

before(async () => {
  scratch = await mkdtemp(path.join(tmpdir(), 'ondalume-update-'));
  program = await readFile(testKeyBinary);
  otherKey = path.join(scratch, 'other.key');
  minisign(['-G', '-W', '-p', path.join(scratch, 'other.pub'), '-s', otherKey]);
  services = await startJsonServer({ '/api/v1/radios': { items: [] } });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await services?.close();
  await rm(scratch, { recursive: true, force: true });
});

/** A copy of the program in a folder of its own, serving with `updates` as its update service. */
async function startCopy(t, updates) {
  const folder = await mkdtemp(path.join(scratch, 'app-'));
  const file = path.join(folder, 'ondalume-web');
  await copyFile(testKeyBinary, file);
  await chmod(file, 0o755);
  for (const [name, bytes] of Object.entries(twinStandIns('antigo'))) {
    await writeFile(path.join(folder, name), bytes, { mode: 0o755 });
  }
  const shell = await startServe({
    binary: file,
    endpoints: { api: services.url, site: services.url, update: updates.manifestUrl },
    env: { XDG_DATA_HOME: path.join(folder, 'data') },
  });
  t.after(() => shell.stop());
  const page = await browser.newPage();
  t.after(() => page.close());
  await page.goto(shell.address);
  await untilInteractive(page);
  return { folder, file, shell, page };
}

async function until(condition, what, ms = 10_000) {
  for (const end = Date.now() + ms; !condition(); await new Promise((resolve) => setTimeout(resolve, 50))) {
    if (Date.now() > end) throw new Error(`${what} did not happen within ${ms} ms`);
  }
}

const updateNotice = (page, text) => page.locator('.notice-text').filter({ hasText: text });

test('the automatic check offers the newer version; installing downloads, verifies, replaces both programs and restarts on the same address', async (t) => {
  // the new version: the same program with bytes of its own at the end, which the loader ignores
  const newProgram = Buffer.concat([program, Buffer.from('\nondalume 0.3.0\n')]);
  const newTwins = twinStandIns('0.3.0');
  const packageBytes = await makePackage(newProgram, newTwins);
  const updates = await startUpdateServer({ packageBytes });
  t.after(() => updates.close());
  updates.setManifest(manifest('0.3.0', await sign(packageBytes), updates));
  const { folder, file, shell, page } = await startCopy(t, updates);

  const dialog = page.getByRole('dialog');
  await dialog.waitFor({ timeout: 5000 });
  assert.equal(await dialog.getAttribute('aria-label'), 'Ondalume 0.3.0');
  await dialog.getByText(NOTES).waitFor();

  const release = updates.holdPackage();
  await page.getByRole('button', { name: 'Atualizar agora' }).click();
  await page.getByText('Baixando a atualização assinada...').waitFor();
  // half of the package is in: the real download events reached the page
  await page.locator('.update-percent').filter({ hasText: /^50%$/ }).waitFor();
  assert.ok((await readFile(file)).equals(program), 'nothing is installed before the download ends');

  const pid = shell.process.pid;
  await page.evaluate(() => { window.beforeRestart = true; });
  release();
  const newAddress = await shell.nextAddress(20_000);
  assert.ok((await readFile(file)).equals(newProgram), 'the program file holds the new version');
  for (const [name, bytes] of Object.entries(newTwins)) {
    assert.ok((await readFile(path.join(folder, name))).equals(bytes), `and so does its twin ${name}`);
  }
  assert.deepEqual(await programsIn(folder), PROGRAMS);
  assert.equal(shell.process.pid, pid, 'the program replaced itself in the same process');
  assert.equal(shell.process.exitCode, null);
  assert.equal(newAddress, shell.address, 'the new run keeps the port and the secret');
  // the open page finds the new run by itself and starts afresh on it
  await page.waitForFunction(() => window.beforeRestart === undefined, null, { timeout: 20_000 });
  await untilInteractive(page);
  assert.equal(await page.getByRole('dialog').count(), 0);

  // the restarted program serves the UI at the address it printed; no newer version is offered now
  updates.setManifest(manifest('0.1.0', await sign(packageBytes), updates));
  const reopened = await browser.newPage();
  t.after(() => reopened.close());
  await reopened.goto(newAddress);
  await untilInteractive(reopened);
  await reopened.getByRole('button', { name: 'Sobre' }).click();
  await reopened.getByRole('button', { name: 'Verificar atualizações' }).click();
  await updateNotice(reopened, 'Você já está usando a versão mais recente.').waitFor();
});

test('a package signed by another key is refused: the failure text, and the program file stays as it was', async (t) => {
  const packageBytes = await makePackage(Buffer.concat([program, Buffer.from('\nondalume 0.3.0 falsificado\n')]));
  const updates = await startUpdateServer({ packageBytes });
  t.after(() => updates.close());
  updates.setManifest(manifest('0.3.0', await sign(packageBytes, otherKey), updates));
  const { folder, file, shell, page } = await startCopy(t, updates);

  await page.getByRole('button', { name: 'Atualizar agora' }).click({ timeout: 5000 });
  await page.getByRole('heading', { name: 'Atualização não concluída' }).waitFor();
  await page.getByText('Não foi possível concluir a atualização. O aplicativo continua disponível nesta versão.').waitFor();
  assert.ok(updates.requests.some((request) => request.url === '/package'), 'the package was downloaded');
  assert.ok((await readFile(file)).equals(program));
  assert.deepEqual(await programsIn(folder), PROGRAMS);
  assert.equal(shell.process.exitCode, null);

  await page.getByRole('button', { name: 'Usar esta versão' }).click();
  assert.equal(await page.getByRole('dialog').count(), 0);
});

test('the about view checks on request: up to date, then the server unavailable; the automatic check stays silent', async (t) => {
  const updates = await startUpdateServer();
  t.after(() => updates.close());
  updates.setManifest(manifest('0.1.0', await sign(program), updates));
  const { page } = await startCopy(t, updates);

  // the automatic check asks once and, once over (the button no longer says "Verificando"),
  // has nothing to say
  await page.getByRole('button', { name: 'Sobre' }).click();
  await until(() => updates.requests.some((request) => request.url === '/latest.json'), 'the automatic check');
  const checkButton = page.getByRole('button', { name: 'Verificar atualizações' });
  await checkButton.waitFor();
  assert.equal(await updateNotice(page, 'versão').count(), 0);
  assert.equal(await updateNotice(page, 'atualizações').count(), 0);
  assert.equal(await page.getByRole('dialog').count(), 0);

  await checkButton.click();
  await updateNotice(page, 'Você já está usando a versão mais recente.').waitFor();

  updates.setManifest(() => ({ status: 503, body: { erro: 'manutenção' } }));
  await page.getByRole('button', { name: 'Verificar atualizações' }).click();
  await updateNotice(page, 'O servidor de atualizações está indisponível. Você pode continuar usando o aplicativo.').waitFor();
  assert.equal(await page.getByRole('dialog').count(), 0);
});
