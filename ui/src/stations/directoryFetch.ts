import { DirectoryError } from './directory';

// Reading a station directory over the network with bounds: a stalled server is given up after
// a while, an answer larger than any real directory is cut off, and the open directory's
// servers are tried one after the other, as its operators ask of every client.

// Brazil's whole open directory is about 6 MB; a station directory of this size would be six
// times as many stations as the country has.
export const MAX_DIRECTORY_BYTES = 32 * 1024 * 1024;
export const MAX_SERVER_LIST_BYTES = 256 * 1024;
export const DIRECTORY_TIMEOUT_MS = 20_000;
export const SERVER_LIST_TIMEOUT_MS = 8_000;
/** A server down is common; three in a row means the network is. */
export const MAX_SERVERS_TRIED = 3;
export const OPEN_STATIONS_PATH = '/json/stations/bycountrycodeexact/BR?hidebroken=true';

export interface ReadLimits {
  maxBytes: number;
  timeoutMs: number;
}

async function boundedBody(res: Response, maxBytes: number, abort: AbortController): Promise<Uint8Array> {
  const declared = Number(res.headers.get('content-length') ?? NaN);
  if (declared > maxBytes) throw new DirectoryError(`answer of ${declared} bytes`);
  if (!res.body) return new Uint8Array(await res.arrayBuffer());
  const reader = res.body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.byteLength;
    if (total > maxBytes) {
      abort.abort();
      throw new DirectoryError(`answer over ${maxBytes} bytes`);
    }
    chunks.push(value);
  }
  if (chunks.length === 1) return chunks[0];
  const body = new Uint8Array(total);
  let at = 0;
  for (const c of chunks) {
    body.set(c, at);
    at += c.byteLength;
  }
  return body;
}

/** GET an answer's bytes within the limits; any failure rejects. */
export async function readBody(fetchFn: typeof fetch, url: string, limits: ReadLimits): Promise<Uint8Array> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), limits.timeoutMs);
  try {
    const res = await fetchFn(url, { signal: abort.signal });
    if (!res.ok) throw new DirectoryError(`HTTP ${res.status}`);
    return await boundedBody(res, limits.maxBytes, abort);
  } finally {
    clearTimeout(timer);
  }
}

/** GET and parse a JSON answer within the limits; any failure rejects. */
export async function readJson(fetchFn: typeof fetch, url: string, limits: ReadLimits): Promise<unknown> {
  return JSON.parse(new TextDecoder().decode(await readBody(fetchFn, url, limits)));
}

const HOST_NAME = /^[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)+$/i;

/**
 * The servers a server list names, as base addresses in a random order. Only names beside the
 * list's own host are taken (de1.api.radio-browser.info for all.api.radio-browser.info), so a
 * damaged or forged list cannot send the page anywhere else.
 */
export function serversFromList(answer: unknown, listUrl: string, random = Math.random): string[] {
  const list = new URL(listUrl);
  const parent = list.hostname.slice(list.hostname.indexOf('.'));
  const names = new Set<string>();
  if (Array.isArray(answer)) {
    for (const entry of answer) {
      const name = typeof entry === 'object' && entry !== null ? (entry as Record<string, unknown>).name : undefined;
      if (typeof name === 'string' && HOST_NAME.test(name) && name.toLowerCase().endsWith(parent)) names.add(name.toLowerCase());
    }
  }
  const servers = [...names].map((name) => `${list.protocol}//${name}`);
  for (let i = servers.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [servers[i], servers[j]] = [servers[j], servers[i]];
  }
  return servers;
}

/** The servers to ask: the list's, else the list's own host, which answers for any of them. */
export async function openDirectoryServers(fetchFn: typeof fetch, listUrl: string, random = Math.random): Promise<string[]> {
  let servers: string[] = [];
  try {
    servers = serversFromList(await readJson(fetchFn, listUrl, { maxBytes: MAX_SERVER_LIST_BYTES, timeoutMs: SERVER_LIST_TIMEOUT_MS }), listUrl, random);
  } catch {
    /* the list's own host still answers */
  }
  return servers.length > 0 ? servers : [new URL(listUrl).origin];
}

/** The first answer of the servers asked in turn (at most three); the last failure otherwise. */
export async function readFromServers(fetchFn: typeof fetch, servers: readonly string[], path: string, limits: ReadLimits): Promise<unknown> {
  let failure: unknown = new DirectoryError('no server');
  for (const server of servers.slice(0, MAX_SERVERS_TRIED)) {
    try {
      return await readJson(fetchFn, server.replace(/\/+$/, '') + path, limits);
    } catch (e) {
      failure = e;
    }
  }
  throw failure;
}
