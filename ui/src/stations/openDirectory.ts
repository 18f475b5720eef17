import { insideBrazil, regionOf, stateCode } from './brazil';
import { DirectoryError, normalizeWebsiteUrl } from './directory';
import { dialFrequency } from './frequency';
import type { RadioEntry } from './types';

// Radio Browser's stations for Brazil turned into items of our own directory's format, so the
// merge, favourites, search, filters and the dial treat them like any directory station. The
// directory is written by volunteers: anything odd is dropped here rather than shown.

export const OPEN_ID_PREFIX = 'rb-';
export const MAX_NAME_LENGTH = 160;
export const MAX_ADDRESS_LENGTH = 2048;
export const MAX_GENRES = 5;
export const MAX_GENRE_LENGTH = 40;
const COUNTRY = 'Brasil';

/** One open-directory station as an item of the product directory's answer. */
export type OpenDirectoryItem = Pick<
  RadioEntry,
  'id' | 'name' | 'streamUrl' | 'state' | 'broadcastType' | 'frequency' | 'frequencyUnit' | 'dialLabel' | 'latitude' | 'longitude' | 'websiteUrl'
> & {
  playerEnabled: true;
  country: string;
  region: string;
  genres: string[];
  logoUrl: string;
  /** the directory's popularity, used only to pick among look-alike names */
  votes: number;
};

type Json = Record<string, unknown>;

function isRecord(v: unknown): v is Json {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function address(v: unknown): string | undefined {
  const url = normalizeWebsiteUrl(v);
  return url !== undefined && url.length <= MAX_ADDRESS_LENGTH ? url : undefined;
}

// Playlists in formats nobody here reads: no media element plays them, and the backend
// resolves only .pls and M3U playlists (which the player and the recorder then play).
const UNREAD_PLAYLIST = /\.(?:asx|xspf)(?:[?#]|$)/i;

function streamAddress(s: Json): string | undefined {
  const resolved = typeof s.url_resolved === 'string' && s.url_resolved.trim() !== '' ? s.url_resolved : s.url;
  const url = address(resolved);
  return url !== undefined && !UNREAD_PLAYLIST.test(url) ? url : undefined;
}

/** The station's tags, trimmed, each once whatever its case, at most five of forty characters. */
export function genresOf(tags: unknown): string[] {
  if (typeof tags !== 'string') return [];
  const out: string[] = [];
  const seen = new Set<string>();
  for (const raw of tags.split(',')) {
    const tag = raw.trim();
    if (tag === '' || tag.length > MAX_GENRE_LENGTH) continue;
    const key = tag.toLocaleLowerCase('pt-BR');
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(tag);
    if (out.length === MAX_GENRES) break;
  }
  return out;
}

function stateOf(s: Json): string {
  const iso = typeof s.iso_3166_2 === 'string' && /^BR-[A-Z]{2}$/.test(s.iso_3166_2) ? s.iso_3166_2.slice(3) : undefined;
  return stateCode(s.state) ?? stateCode(iso) ?? '';
}

function coordinates(s: Json): { latitude: number; longitude: number } | undefined {
  const { geo_lat: latitude, geo_long: longitude } = s;
  if (typeof latitude !== 'number' || typeof longitude !== 'number') return undefined;
  return insideBrazil(latitude, longitude) ? { latitude, longitude } : undefined;
}

/** One directory station as an item, or nothing when it cannot be shown or played. */
export function itemFromStation(s: unknown): OpenDirectoryItem | undefined {
  if (!isRecord(s) || s.lastcheckok !== 1) return undefined;
  const uuid = typeof s.stationuuid === 'string' ? s.stationuuid.trim() : '';
  const name = typeof s.name === 'string' ? s.name.trim() : '';
  if (uuid === '' || name === '' || name.length > MAX_NAME_LENGTH) return undefined;
  const streamUrl = streamAddress(s);
  if (streamUrl === undefined) return undefined;
  const state = stateOf(s);
  const item: OpenDirectoryItem = {
    id: OPEN_ID_PREFIX + uuid,
    name,
    streamUrl,
    playerEnabled: true,
    state,
    country: COUNTRY,
    region: regionOf(state) ?? '',
    genres: genresOf(s.tags),
    logoUrl: address(s.favicon) ?? '',
    votes: typeof s.votes === 'number' && Number.isFinite(s.votes) ? s.votes : 0,
  };
  const dial = dialFrequency(typeof s.tags === 'string' ? [name, s.tags] : [name]);
  if (dial) Object.assign(item, dial);
  const place = coordinates(s);
  if (place) Object.assign(item, place);
  const website = address(s.homepage);
  if (website !== undefined) item.websiteUrl = website;
  return item;
}

/** The playable stations of an answer, each uuid once; an answer that is not a list fails. */
export function openDirectoryItems(answer: unknown): OpenDirectoryItem[] {
  if (!Array.isArray(answer)) throw new DirectoryError('open directory answer is not a list');
  const items: OpenDirectoryItem[] = [];
  const ids = new Set<string>();
  for (const station of answer) {
    const item = itemFromStation(station);
    if (item === undefined || ids.has(item.id)) continue;
    ids.add(item.id);
    items.push(item);
  }
  return items;
}
