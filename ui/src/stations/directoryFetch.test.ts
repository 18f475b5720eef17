/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createAppState } from '../app/appState';
import { KEYS, MemoryStore } from '../state/storage';
import { MAX_SERVERS_TRIED, OPEN_STATIONS_PATH, readFromServers, readJson, serversFromList } from './directoryFetch';
import { SYNC_FAILED, syncDirectory } from './sync';

const fixture = (name: string) => readFileSync(new URL(`../../../tests/e2e/fixtures/${name}`, import.meta.url), 'utf8');
const STATIONS = fixture('radio-browser-br.json').replaceAll('{{stream}}', 'http://127.0.0.1:9').replaceAll('{{origin}}', 'http://127.0.0.1:8');

type Handler = (req: IncomingMessage, res: ServerResponse) => void;

// One loopback server whose routes the tests set; each route is asked by its first path segment.
let server: Server;
let origin = '';
const routes = new Map<string, Handler>();
const asked: string[] = [];

beforeAll(async () => {
  server = createServer((req, res) => {
    asked.push(req.url ?? '');
    const route = routes.get((req.url ?? '').split('/')[1]);
    if (route) route(req, res);
    else res.writeHead(404).end();
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  routes.set('ok', (_q, res) => res.writeHead(200, { 'content-type': 'application/json' }).end('{"a":[1,"é"]}'));
  routes.set('error', (_q, res) => res.writeHead(500).end('{}'));
  routes.set('html', (_q, res) => res.writeHead(200).end('<html>'));
  routes.set('declared', (_q, res) => res.writeHead(200, { 'content-length': '5000' }).end('x'.repeat(5000)));
  routes.set('chunked', (_q, res) => {
    res.writeHead(200);
    for (let i = 0; i < 10; i++) res.write('[' + '1,'.repeat(300));
    res.end();
  });
  routes.set('stall', (_q, res) => {
    res.writeHead(200);
    res.write('[1,');
  });
  routes.set('json', (_q, res) => res.writeHead(200).end(STATIONS));
});
afterAll(async () => {
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
});

const LIMITS = { maxBytes: 4096, timeoutMs: 10_000 };
// only the stalled server waits for its time-out
const STALL_LIMITS = { maxBytes: 4096, timeoutMs: 500 };

describe('reading a directory answer', () => {
  it('parses a JSON answer within the limits', async () => {
    expect(await readJson(fetch, `${origin}/ok`, LIMITS)).toEqual({ a: [1, 'é'] });
  });

  it.each(['error', 'html', 'declared', 'chunked', 'stall', 'missing'])('refuses %s', async (route) => {
    await expect(readJson(fetch, `${origin}/${route}`, route === 'stall' ? STALL_LIMITS : LIMITS)).rejects.toThrow();
  });

  it('asks the servers in turn and takes the first good answer, asking at most three', async () => {
    asked.length = 0;
    const good = await readFromServers(fetch, [`${origin}/error`, `${origin}/html`, `${origin}/ok`], '/x', LIMITS);
    expect(good).toEqual({ a: [1, 'é'] });
    asked.length = 0;
    await expect(readFromServers(fetch, [`${origin}/html`, `${origin}/error`, `${origin}/missing`, `${origin}/ok`], '/x', LIMITS)).rejects.toThrow();
    expect(asked).toHaveLength(MAX_SERVERS_TRIED);
  });
});

describe('the server list', () => {
  it('gives the servers beside the list host, each once, over the same scheme, in a random order', () => {
    const list: unknown = JSON.parse(fixture('radio-browser-servers.json'));
    const servers = serversFromList(list, 'https://all.api.radio-browser.info/json/servers');
    expect([...servers].sort()).toEqual(['https://de1.api.radio-browser.info', 'https://fi1.api.radio-browser.info']);
    const orders = new Set([0, 0.99].map((x) => serversFromList(list, 'https://all.api.radio-browser.info/json/servers', () => x).join()));
    expect(orders.size).toBe(2);
  });

  it.each([[{ servers: [] }], ['texto'], [[{ name: 7 }, null, { name: 'api.radio-browser.info.evil.example' }]]])('gives none for %j', (answer) => {
    expect(serversFromList(answer, 'https://all.api.radio-browser.info/json/servers')).toEqual([]);
  });
});

describe('a sync with the open directory', () => {
  function setup(stored?: string) {
    const store = new MemoryStore();
    store.setItem(KEYS.radiosLastSync, '123');
    if (stored) store.setItem(KEYS.radios, stored);
    const s = createAppState(store, 0, '');
    const notices: string[] = [];
    const run = (radiobrowser: string, automatic = false) =>
      syncDirectory(s, { endpoints: { directory: '', radiobrowser, radiobrowserServers: '' }, fetch, store, notify: (t) => notices.push(t), now: () => 999 }, automatic);
    return { s, store, notices, run };
  }

  it('replaces the built-in list, keeps the matched favourite and moves the selection onto it', async () => {
    const { s, store, notices, run } = setup();
    s.selectedId.value = 'hunter-sertanejo';
    asked.length = 0;
    await run(`${origin}/json/`);
    expect(asked).toEqual(['/json' + OPEN_STATIONS_PATH]);
    expect(notices).toEqual(['Lista atualizada: 29 rádios do Ondalume.']);
    expect(s.catalogue.value).toHaveLength(29);
    expect(s.currentStation.value).toMatchObject({ name: 'Hunter.FM - Sertanejo', favorite: true, streamUrl: 'https://live.hunter.example/sertanejo' });
    expect(store.getItem(KEYS.radiosLastSync)).toBe('999');
  });

  it.each(['error', 'html', 'declared', 'ok'])('a failing answer (%s) keeps the stored catalogue whole', async (route) => {
    const stored = JSON.stringify([{ id: 'x', name: 'X', streamUrl: 'http://x.example', city: '', state: '', category: '', logo: '', notes: '', favorite: true, source: 'site' }]);
    const { s, store, notices, run } = setup(stored);
    await run(`${origin}/${route}`, true);
    expect(notices).toEqual([SYNC_FAILED]);
    expect(s.catalogue.value.map((e) => e.id)).toEqual(['x']);
    expect(store.getItem(KEYS.radios)).toBe(stored);
    expect(store.getItem(KEYS.radiosLastSync)).toBe('123');
  });
});
