// Starts the built program as the web shell (`ondalume --serve`) and reads the one line it
// prints: the address to open, with the per-run secret.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const ondalumeBinary = process.env.ONDALUME_BIN ?? path.join(repoRoot, 'build', 'ondalume');

/**
 * @param {{ endpoints?: object, port?: number, env?: object, args?: string[] }} options
 *   endpoints: written to a file passed as `--endpoints` (service addresses of fake servers).
 */
export async function startServe({ endpoints, port, env, args = [] } = {}) {
  const scratch = await mkdtemp(path.join(tmpdir(), 'ondalume-serve-'));
  const argv = ['--serve', ...args];
  if (port) argv.push('--port', String(port));
  if (endpoints) {
    const file = path.join(scratch, 'endpoints.json');
    await writeFile(file, JSON.stringify(endpoints));
    argv.push('--endpoints', file);
  }
  const child = spawn(ondalumeBinary, argv, {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...env },
  });
  let stderr = '';
  child.stderr.setEncoding('utf8').on('data', (text) => (stderr += text));
  const lines = createInterface({ input: child.stdout });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address printed within 10 s; stderr: ${stderr}`)), 10_000);
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolve(line.trim());
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`ondalume --serve exited with ${code}; stderr: ${stderr}`));
    });
  });
  const url = new URL(address);
  return {
    address,
    origin: url.origin,
    secret: url.searchParams.get('k'),
    process: child,
    stderr: () => stderr,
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
