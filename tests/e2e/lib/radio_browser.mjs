// A loopback stand-in for one Radio Browser server: Brazil's stations at the documented path,
// answered from a recorded-style fixture (or a generated directory of any size), the station
// logos the fixture points at, and cross-origin headers as the real servers send them on every
// answer. `setAnswer` swaps what the station path answers (a failure).
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { startJsonServer } from './fake_servers.mjs';

export const STATIONS_PATH = '/json/stations/bycountrycodeexact/BR';
const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), '../fixtures');

// The smallest PNG there is: one transparent pixel.
const PIXEL_PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'origin, x-requested-with, content-type, User-Agent',
  'Access-Control-Allow-Methods': 'GET,POST',
};

/** The recorded answer with its placeholders filled: `{{stream}}` and `{{origin}}` (logos). */
export async function recordedStations({ stream, origin }) {
  const text = await readFile(path.join(fixtures, 'radio-browser-br.json'), 'utf8');
  return text.replaceAll('{{stream}}', stream).replaceAll('{{origin}}', origin);
}

/** A station in Radio Browser's shape with only the members the page reads, streaming from nowhere. */
export const radioBrowserStation = (uuid, name, fields) => ({
  stationuuid: uuid, name, url: `http://127.0.0.1:9/${uuid}.mp3`, url_resolved: '', homepage: '', favicon: '', tags: '', state: '',
  lastcheckok: 1, geo_lat: null, geo_long: null, ...fields,
});

/** `count` well-formed stations in Radio Browser's shape, all streaming from `stream`. */
export function generatedStations(count, stream) {
  const states = ['São Paulo', 'Rio Grande do Sul', 'Bahia', 'Amazonas', 'Goiás', 'Paraná', 'Ceará', 'Minas Gerais'];
  const tags = ['pop', 'sertanejo', 'rock', 'forró', 'pagode', 'notícias', 'gospel', 'mpb', 'funk', 'eletrônica'];
  const stations = [];
  for (let i = 0; i < count; i++) {
    const hex = i.toString(16).padStart(12, '0');
    stations.push({
      changeuuid: `c0000000-0000-4000-8000-${hex}`,
      stationuuid: `5a000000-0000-4000-8000-${hex}`,
      name: `Rádio ${states[i % states.length]} ${i} FM ${(88 + (i % 200) / 10).toFixed(1)}`,
      url: `${stream}/${i}`,
      url_resolved: `${stream}/${i}`,
      homepage: `https://radio${i}.example/`,
      favicon: '',
      tags: `${tags[i % tags.length]},${tags[(i * 7) % tags.length]},brasil`,
      country: 'Brazil',
      countrycode: 'BR',
      iso_3166_2: null,
      state: states[i % states.length],
      language: 'portuguese',
      languagecodes: 'pt',
      votes: i % 500,
      lastchangetime_iso8601: '2026-11-02T14:21:07Z',
      codec: 'MP3',
      bitrate: 128,
      hls: 0,
      lastcheckok: 1,
      clickcount: i % 90,
      geo_lat: -30 + (i % 300) / 10,
      geo_long: -60 + (i % 250) / 10,
      has_extended_info: false,
    });
  }
  return JSON.stringify(stations);
}

/**
 * @param {{ stations: (origin: string) => Promise<string> | string }} options
 *   stations: the body of the station list, given the server's own address (for logo links).
 */
export async function startRadioBrowser({ stations }) {
  let override = null;
  const server = await startJsonServer({
    [STATIONS_PATH]: async (request) => (override ? override(request) : { status: 200, body: await stations(server.url), headers: CORS }),
    '/logos/atlantida.png': () => ({ status: 200, body: PIXEL_PNG, headers: { 'Content-Type': 'image/png', ...CORS } }),
  });
  return {
    url: server.url,
    requests: server.requests,
    stationRequests: () => server.requests.filter((r) => r.url.startsWith(STATIONS_PATH)),
    /** `(request) => ({ status, body, headers })` answers the station list instead; null restores it */
    setAnswer(route) {
      override = route;
    },
    close: server.close,
  };
}
