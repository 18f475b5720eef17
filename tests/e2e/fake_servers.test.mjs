// The fake services the UI flows rely on: if they lie, every test built on them does too.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { icyBlock, makeMp3, startJsonServer, startStreamServer } from './lib/fake_servers.mjs';

// Reads `count` bytes of a response body, then drops the connection.
function readBytes(url, headers, count) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, { headers }, (response) => {
      const chunks = [];
      let size = 0;
      response.on('data', (chunk) => {
        chunks.push(chunk);
        size += chunk.length;
        if (size >= count) {
          request.destroy();
          resolve({ headers: response.headers, body: Buffer.concat(chunks).subarray(0, count) });
        }
      });
      response.on('error', reject);
    });
    request.on('error', (error) => (error.code === 'ECONNRESET' ? undefined : reject(error)));
  });
}

test('the stream interleaves a metadata block after every metaint audio bytes, only when asked', async () => {
  const scratch = await mkdtemp(path.join(tmpdir(), 'ondalume-fake-'));
  const file = makeMp3(path.join(scratch, 'tone.mp3'), 1);
  const audio = await readFile(file);
  const stream = await startStreamServer({ file, bytesPerSecond: 64_000, metaint: 4000, title: 'Ana - Canção' });
  try {
    const block = icyBlock('Ana - Canção');
    const withMetadata = await readBytes(stream.url, { 'Icy-MetaData': '1' }, 2 * (4000 + block.length));
    assert.equal(withMetadata.headers['icy-metaint'], '4000');
    assert.deepEqual(withMetadata.body.subarray(0, 4000), audio.subarray(0, 4000));
    assert.deepEqual(withMetadata.body.subarray(4000, 4000 + block.length), block);
    assert.deepEqual(withMetadata.body.subarray(4000 + block.length, 8000 + block.length), audio.subarray(4000, 8000));

    const plain = await readBytes(stream.url, {}, 9000);
    assert.equal(plain.headers['icy-metaint'], undefined);
    assert.deepEqual(plain.body, audio.subarray(0, 9000));
  } finally {
    await stream.close();
    await rm(scratch, { recursive: true, force: true });
  }
});

test('the JSON server answers its routes, lets any origin read them and logs the requests', async () => {
  const server = await startJsonServer({
    '/api/v1/radios': [{ id: 1 }],
    '/broken': () => ({ status: 500, body: 'falhou' }),
  });
  try {
    const ok = await fetch(`${server.url}/api/v1/radios?page=1`);
    assert.equal(ok.headers.get('access-control-allow-origin'), '*');
    assert.deepEqual(await ok.json(), [{ id: 1 }]);
    assert.equal((await fetch(`${server.url}/broken`)).status, 500);
    assert.equal((await fetch(`${server.url}/nothing`)).status, 404);
    assert.deepEqual(server.requests.map((r) => r.url), ['/api/v1/radios?page=1', '/broken', '/nothing']);
  } finally {
    await server.close();
  }
});
