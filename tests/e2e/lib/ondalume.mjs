// Starts the built program as the web shell (`ondalume --serve`) and reads the one line it
// prints: the address to open, with the per-run secret; and opens Chromium on it.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './browser.mjs';
import { startJsonServer } from './fake_servers.mjs';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const ondalumeBinary = process.env.ONDALUME_BIN ?? path.join(repoRoot, 'build', 'ondalume');
// The same program built to trust the update key in fixtures/ instead of the publisher's.
export const testKeyBinary = process.env.ONDALUME_TESTKEY_BIN ?? path.join(path.dirname(ondalumeBinary), 'ondalume-testkey');

// The Windows build run under Wine (tests/windows/web_shell.sh) takes Windows paths. Wine shows
// the Linux root as drive Z:, so "Z:" and the path with backslashes name the same file.
export const windowsProgram = Boolean(process.env.ONDALUME_WINDOWS_EXE);

/** `file` (a path on this machine) as the program under test names it. */
export const programPath = (file) => (windowsProgram ? 'Z:' + path.resolve(file).replaceAll('/', '\\') : file);

// Tests that serve a site but name no directory get the product's directory on their site, as
// the program read it before the open directory became the default.
function withDirectory(endpoints) {
  if (!endpoints.site || 'directory' in endpoints || 'radiobrowser' in endpoints) return endpoints;
  return { ...endpoints, directory: `${endpoints.site}/api/v1/radios` };
}

/**
 * @param {{ endpoints?: object, port?: number, env?: object, args?: string[], binary?: string }} options
 *   endpoints: written to a file passed as `--endpoints` (service addresses of fake servers).
 */
export async function startServe({ endpoints, port, env, args = [], binary = ondalumeBinary } = {}) {
  const scratch = await mkdtemp(path.join(tmpdir(), 'ondalume-serve-'));
  const argv = ['--serve', ...args];
  if (port) argv.push('--port', String(port));
  if (endpoints) {
    const file = path.join(scratch, 'endpoints.json');
    await writeFile(file, JSON.stringify(withDirectory(endpoints)));
    argv.push('--endpoints', programPath(file));
  }
  const child = spawn(binary, argv, {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...env },
  });
  let stderr = '';
  child.stderr.setEncoding('utf8').on('data', (text) => (stderr += text));
  // A program that replaces itself (an update's restart) keeps the process and its output, and
  // prints the address of its new run as the next line.
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const nextAddress = (timeoutMs = 10_000) =>
    new Promise((resolve, reject) => {
      const fail = (why) => reject(new Error(`${why}; stderr: ${stderr}`));
      const timer = setTimeout(() => fail(`no address printed within ${timeoutMs} ms`), timeoutMs);
      lines.next().then(({ value, done }) => {
        clearTimeout(timer);
        if (done) fail(`ondalume --serve exited with ${child.exitCode ?? child.signalCode}`);
        else resolve(value.trim());
      }, reject);
    });
  const address = await nextAddress();
  const url = new URL(address);
  return {
    address,
    origin: url.origin,
    secret: url.searchParams.get('k'),
    process: child,
    stderr: () => stderr,
    nextAddress,
    /** Interrupts the server as a user would and returns its exit code. */
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGINT');
        await once(child, 'exit');
      }
      await rm(scratch, { recursive: true, force: true });
      return child.exitCode;
    },
  };
}

/**
 * The web shell and a Chromium whose profile already holds the shell's cookie (the first visit
 * trades the secret in the address for it), so pages open at `shell.origin`.
 */
export async function startShellSession(options) {
  const shell = await startServe(options);
  const browser = await launchChromium().catch(async (error) => {
    await shell.stop();
    throw error;
  });
  const page = await browser.newPage();
  await page.goto(shell.address);
  await page.close();
  return {
    shell,
    browser,
    async close() {
      await browser.close();
      return shell.stop();
    },
  };
}

/**
 * The before and after hooks of a file whose tests share one web shell and its browser.
 * `setUp({ scratch, closeLater })` starts the file's loopback servers in a scratch folder made
 * for the file (named from `prefix`), hands each to `closeLater` (which returns it) and returns
 * the options of `startShellSession`. The object returned holds `scratch`, `endpoints` (the
 * shell's), `shell`, `browser` and `closeLater` (for servers a test starts) once the hook has
 * run; afterwards the session ends first, then the servers in the order given, then the
 * scratch folder goes.
 */
export function useShellSession(prefix, setUp) {
  const servers = [];
  const held = { scratch: null, endpoints: null, shell: null, browser: null, closeLater: (server) => (servers.push(server), server) };
  let session = null;
  before(async () => {
    held.scratch = await mkdtemp(path.join(tmpdir(), prefix));
    const options = await setUp(held);
    held.endpoints = options.endpoints;
    session = await startShellSession(options);
    ({ shell: held.shell, browser: held.browser } = session);
  });
  after(async () => {
    await session?.close();
    for (const server of servers) await server.close();
    if (held.scratch) await rm(held.scratch, { recursive: true, force: true });
  });
  return held;
}

/** The set-up of a file whose only service is a directory without stations, on the site's address. */
export async function emptyDirectory({ closeLater }) {
  const services = closeLater(await startJsonServer({ '/api/v1/radios': { items: [] } }));
  return { endpoints: { api: services.url, site: services.url } };
}

/** A station as the page stores it in its catalogue, from the directory (`site`) or the user (`local`). */
export const catalogueEntry = (id, name, source) => ({
  id, name, city: 'Caxias do Sul', state: 'RS', category: 'Pop', logo: '', streamUrl: 'http://127.0.0.1:9/s.mp3',
  notes: '', favorite: false, source,
});

/**
 * A main page whose storage is emptied and given `items` (local storage key to text) before the
 * page's own scripts first run; its reloads keep what the page has stored since. Storage set
 * from a loaded page instead would race the page's own first writes of its state. `clock`
 * installs the page clock at that time first.
 */
export async function openSeededPage(browser, origin, items = {}, { viewport, clock } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewportSize(viewport);
  if (clock) await page.clock.install({ time: clock });
  await page.addInitScript((items) => {
    if (sessionStorage.getItem('ondalume-test.seeded')) return;
    sessionStorage.setItem('ondalume-test.seeded', '1');
    localStorage.clear();
    // the page's own open of the catalogue's database waits for this deletion
    indexedDB.deleteDatabase('ondalume');
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, items);
  await page.goto(origin + '/');
  return page;
}

/** A main page loaded afresh with empty storage. */
export const openCleanMainPage = (browser, origin, options) => openSeededPage(browser, origin, {}, options);

/**
 * Waits until the bundle has taken over the main page: the frame drawn at build time shows the
 * sidebar and the player bar before any script runs, and a click on them is lost until then.
 */
export const untilInteractive = (page, timeout = 30_000) =>
  page.waitForFunction(() => performance.getEntriesByName('ondalume:rendered').length > 0, null, { timeout });
