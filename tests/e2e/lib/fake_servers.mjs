// Small loopback servers standing in for the services the UI talks to: a JSON server (station
// directory, ranking, covers) and a radio stream that plays an MP3 file in real time with ICY
// metadata. Every server records the requests it got and allows any origin, as the real
// services do for the page's fetches.
import { spawnSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import http from 'node:http';

function listen(server) {
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve(`http://127.0.0.1:${port}`);
    });
  });
}

function closer(server, sockets) {
  return () =>
    new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      server.close(() => resolve());
    });
}

function trackSockets(server) {
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return sockets;
}

/**
 * Answers GET requests from a table of routes: `{ '/api/v1/radios': [...] }`. A route's value
 * is sent as JSON with status 200, unless it is a function `(request) => ({ status, body,
 * headers })` for anything else (errors, delays, non-JSON bodies). Unknown paths get 404.
 */
export async function startJsonServer(routes) {
  const requests = [];
  const server = http.createServer(async (request, response) => {
    requests.push({ method: request.method, url: request.url, headers: request.headers });
    const route = routes[new URL(request.url, 'http://x').pathname];
    const cors = { 'Access-Control-Allow-Origin': '*' };
    if (route === undefined) {
      response.writeHead(404, cors).end();
      return;
    }
    const answer = typeof route === 'function' ? await route(request) : { status: 200, body: route };
    const body = typeof answer.body === 'string' || Buffer.isBuffer(answer.body) ? answer.body : JSON.stringify(answer.body);
    response.writeHead(answer.status ?? 200, { 'Content-Type': 'application/json', ...cors, ...answer.headers });
    response.end(body);
  });
  const sockets = trackSockets(server);
  const url = await listen(server);
  return { url, requests, close: closer(server, sockets) };
}

/** A playable station of the product's directory (`/api/v1/radios`), in Porto Alegre unless `fields` say otherwise. */
export const directoryStation = (id, name, streamUrl, fields = {}) => ({
  id, name, streamUrl, playerEnabled: true, city: 'Porto Alegre', state: 'RS', ...fields,
});

/** An ICY metadata block: one length byte (in 16-byte units), then the text padded with NULs. */
export function icyBlock(title) {
  if (title === null) return Buffer.from([0]);
  const text = Buffer.from(`StreamTitle='${title}';`, 'utf8');
  const units = Math.ceil(text.length / 16);
  const block = Buffer.alloc(1 + units * 16);
  block[0] = units;
  text.copy(block, 1);
  return block;
}

/**
 * A live radio stream: the MP3 file's bytes, looped, at `bytesPerSecond` (128 kbit/s by
 * default). A listener that asks for metadata (`Icy-MetaData: 1`) gets `icy-metaint` and a
 * metadata block after every `metaint` audio bytes carrying the current title; `setTitle`
 * changes it for the blocks that follow (null sends empty blocks).
 */
export async function startStreamServer({ file, bytesPerSecond = 16_000, metaint = 8192, title = 'Artista - Musica', name = 'Radio Teste' }) {
  const audio = await readFile(file);
  let currentTitle = title;
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push({ method: request.method, url: request.url, headers: request.headers });
    const withMetadata = request.headers['icy-metadata'] === '1';
    response.writeHead(200, {
      'Content-Type': 'audio/mpeg',
      'Access-Control-Allow-Origin': '*',
      'Cache-Control': 'no-cache',
      'icy-name': name,
      'icy-br': String(Math.round((bytesPerSecond * 8) / 1000)),
      ...(withMetadata ? { 'icy-metaint': String(metaint) } : {}),
    });
    let position = 0; // in the looped audio
    let untilMetadata = metaint;
    const tickMs = 100;
    const perTick = Math.max(1, Math.round((bytesPerSecond * tickMs) / 1000));
    const send = () => {
      const parts = [];
      let left = perTick;
      while (left > 0) {
        const take = Math.min(left, audio.length - (position % audio.length), withMetadata ? untilMetadata : left);
        const start = position % audio.length;
        parts.push(audio.subarray(start, start + take));
        position += take;
        left -= take;
        if (withMetadata && (untilMetadata -= take) === 0) {
          parts.push(icyBlock(currentTitle));
          untilMetadata = metaint;
        }
      }
      response.write(Buffer.concat(parts));
    };
    send();
    const timer = setInterval(send, tickMs);
    response.on('close', () => clearInterval(timer));
  });
  const sockets = trackSockets(server);
  const url = await listen(server);
  return {
    url: `${url}/stream.mp3`,
    requests,
    setTitle: (text) => (currentTitle = text),
    close: closer(server, sockets),
  };
}

/** Writes `seconds` of a sine tone as a 128 kbit/s stereo MP3 with the real FFmpeg. */
export function makeMp3(path, seconds = 3, frequency = 440) {
  const run = spawnSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `sine=frequency=${frequency}:duration=${seconds}`,
    '-ac', '2', '-ar', '44100', '-b:a', '128k', path]);
  if (run.status !== 0) throw new Error(`ffmpeg failed: ${run.stderr}`);
  return path;
}

/** Writes a PNG of one `color` (as 0xRRGGBB) of `size` (as WxH) with the real FFmpeg. */
export function makePng(path, color, size) {
  const run = spawnSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `color=c=${color}:s=${size}`, '-frames:v', '1', path]);
  if (run.status !== 0) throw new Error(`ffmpeg failed: ${run.stderr}`);
  return path;
}

/**
 * The update service: the manifest at `/latest.json` (`setManifest` replaces it; a function
 * `() => ({ status, body })` answers anything else) and the package at `/package`, sent with its
 * size. `holdPackage()` makes downloads stop after the first half of the package until the
 * function it returns is called, so the page can be seen in the middle of one.
 */
export async function startUpdateServer({ manifest = null, packageBytes = Buffer.alloc(0) } = {}) {
  let currentManifest = manifest;
  let held = null;
  const requests = [];
  const server = http.createServer(async (request, response) => {
    requests.push({ method: request.method, url: request.url, headers: request.headers });
    if (request.url === '/latest.json') {
      const answer = typeof currentManifest === 'function' ? currentManifest() : { status: 200, body: currentManifest };
      response.writeHead(answer.status, { 'Content-Type': 'application/json' }).end(JSON.stringify(answer.body));
    } else if (request.url === '/package') {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': packageBytes.length });
      const half = Math.floor(packageBytes.length / 2);
      response.write(packageBytes.subarray(0, half));
      if (held) await held.promise;
      response.end(packageBytes.subarray(half));
    } else {
      response.writeHead(404).end();
    }
  });
  const sockets = trackSockets(server);
  const url = await listen(server);
  return {
    url,
    requests,
    manifestUrl: `${url}/latest.json`,
    packageUrl: `${url}/package`,
    setManifest: (value) => (currentManifest = value),
    holdPackage() {
      let release;
      held = { promise: new Promise((resolve) => (release = resolve)) };
      return () => {
        held = null;
        release();
      };
    },
    close: closer(server, sockets),
  };
}
