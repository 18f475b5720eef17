import type { RadioEntry } from './types';

// Turning the station directory's answer into catalogue entries. Everything here is pure so the
// merge can be checked without a network or a page.

export const NEW_STATION_WINDOW_MS = 604_800_000; // 7 days
export const SYNC_INTERVAL_MS = 86_400_000; // 24 hours

type Json = Record<string, unknown>;

function isRecord(v: unknown): v is Json {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function trimmedText(v: unknown): string | undefined {
  return typeof v === 'string' ? v.trim() : undefined;
}

function finite(v: unknown): number | undefined {
  return typeof v === 'number' && Number.isFinite(v) ? v : undefined;
}

function within(v: unknown, limit: number): number | undefined {
  const n = finite(v);
  return n !== undefined && n >= -limit && n <= limit ? n : undefined;
}

const HTTP_PREFIX = /^https?:\/\//i;
// an http(s) address with something after the prefix and no blank anywhere
const WEB_ADDRESS = /^https?:\/\/\S+$/i;

export function isHttpUrl(v: string): boolean {
  return HTTP_PREFIX.test(v);
}

/** An http(s) address without blanks, trimmed; anything else gives no value. */
export function normalizeWebsiteUrl(value: unknown): string | undefined {
  const t = trimmedText(value);
  return t !== undefined && WEB_ADDRESS.test(t) ? t : undefined;
}

// The form directories write their dates in, every field in range: the date parser accepts it,
// and a pattern test costs a tenth of a parse, which every item of a directory went through.
const ISO_DATE_TIME = /^\d{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[12]\d|3[01])T(?:[01]\d|2[0-3]):[0-5]\d:[0-5]\d(?:\.\d{1,3})?Z$/;

/** Non-blank text the date parser accepts, returned unchanged; anything else gives no value. */
export function validDateText(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  if (ISO_DATE_TIME.test(value)) return value;
  if (value.trim() === '') return undefined;
  return Number.isNaN(Date.parse(value)) ? undefined : value;
}

/** Entered the directory within the last 7 days (never when dated in the future). */
export function isNewStation(entry: Pick<RadioEntry, 'createdAt'>, now: number): boolean {
  if (!entry.createdAt) return false;
  const t = Date.parse(entry.createdAt);
  if (Number.isNaN(t)) return false;
  return t <= now && now - t < NEW_STATION_WINDOW_MS;
}

/** Whether the automatic sync is due, given the stored last-sync text. */
export function syncDue(storedLastSync: string | null, now: number): boolean {
  const last = storedLastSync === null || storedLastSync.trim() === '' ? 0 : Number(storedLastSync);
  if (!Number.isFinite(last) || last <= 0) return true;
  return last > now || now - last >= SYNC_INTERVAL_MS;
}

export class DirectoryError extends Error {}

/** The `items` array of a directory answer, or an error when the answer has none. */
export function directoryItems(body: unknown): unknown[] {
  if (!isRecord(body) || !Array.isArray(body.items)) throw new DirectoryError('directory answer without items');
  return body.items;
}

/** `playerEnabled` counts as JavaScript truthiness does for JSON: false, null, 0 and "" are off. */
function playerEnabled(item: Json): boolean {
  return Boolean(item.playerEnabled);
}

export function countEnabled(items: readonly unknown[]): number {
  let n = 0;
  for (const item of items) if (isRecord(item) && playerEnabled(item)) n++;
  return n;
}

function isCleanList(v: readonly unknown[]): v is string[] {
  for (const g of v) if (typeof g !== 'string' || g === '' || g.trim() !== g) return false;
  return true;
}

/** The non-blank genres, trimmed; a list that is so already is kept as it came (never changed later). */
function cleanGenres(v: unknown): string[] {
  if (!Array.isArray(v)) return [];
  if (isCleanList(v)) return v;
  const out: string[] = [];
  for (const g of v) if (typeof g === 'string' && g.trim() !== '') out.push(g.trim());
  return out;
}

/** One directory item as a catalogue entry, inheriting what the directory does not carry. */
export function entryFromItem(item: Json, previous: RadioEntry | undefined): RadioEntry {
  const genres = cleanGenres(item.genres);
  const category = genres.length > 0 ? genres.join(' · ') : previous?.category ? previous.category : 'Ondalume';
  // The fields every entry has go into one literal, so the object is allocated at its size
  // once; the optional ones are added only when they have a value (growing an object key by
  // key, or deleting keys afterwards, is what made a directory-scale merge slow).
  const entry: RadioEntry = {
    id: item.id as string,
    name: item.name as string,
    city: trimmedText(item.city) ?? '',
    state: trimmedText(item.state) ?? '',
    category,
    region: trimmedText(item.region) ?? '',
    genres,
    logo: typeof item.logoUrl === 'string' ? item.logoUrl : '',
    streamUrl: item.streamUrl as string,
    notes: previous?.notes ?? '',
    favorite: previous?.favorite ?? false,
    source: 'site',
  };
  const country = trimmedText(item.country) ?? previous?.country;
  if (country !== undefined) entry.country = country;
  const broadcastType = trimmedText(item.broadcastType);
  if (broadcastType !== undefined) entry.broadcastType = broadcastType;
  const frequency = finite(item.frequency);
  if (frequency !== undefined) entry.frequency = frequency;
  const frequencyUnit = trimmedText(item.frequencyUnit);
  if (frequencyUnit !== undefined) entry.frequencyUnit = frequencyUnit;
  const dialLabel = trimmedText(item.dialLabel);
  if (dialLabel !== undefined) entry.dialLabel = dialLabel;
  const latitude = within(item.latitude, 90);
  if (latitude !== undefined) entry.latitude = latitude;
  const longitude = within(item.longitude, 180);
  if (longitude !== undefined) entry.longitude = longitude;
  const websiteUrl = normalizeWebsiteUrl(item.websiteUrl);
  if (websiteUrl !== undefined) entry.websiteUrl = websiteUrl;
  const createdAt = validDateText(item.createdAt) ?? previous?.createdAt;
  if (createdAt !== undefined) entry.createdAt = createdAt;
  const updatedAt = validDateText(item.updatedAt) ?? previous?.updatedAt;
  if (updatedAt !== undefined) entry.updatedAt = updatedAt;
  return entry;
}

function nonEmptyText(v: unknown): v is string {
  return typeof v === 'string' && v !== '';
}

/**
 * The catalogue after a directory answer: the directory's playable stations in its order,
 * each inheriting notes, favourite mark and missing dates from the entry it takes over (same
 * id, else same stream address), then the user's own stations that the directory did not
 * replace. Built-in and earlier directory stations that the answer no longer lists are gone.
 * An id the answer lists twice is taken from its first playable item. `adopted` names, by item
 * id, entries an item takes over that neither its id nor its stream address would find (the
 * built-in stations found by name in the open directory).
 */
export function mergeDirectory(
  current: readonly RadioEntry[],
  items: readonly unknown[],
  adopted: ReadonlyMap<string, RadioEntry> = new Map(),
): RadioEntry[] {
  const byId = new Map<string, RadioEntry>();
  const byStream = new Map<string, RadioEntry>();
  for (const e of current) {
    byId.set(e.id, e);
    if (e.streamUrl !== '') byStream.set(e.streamUrl, e);
  }
  const built: RadioEntry[] = [];
  const builtIds = new Set<string>();
  for (const item of items) {
    if (!isRecord(item) || !playerEnabled(item)) continue;
    const { id, name, streamUrl } = item;
    if (!nonEmptyText(id) || !nonEmptyText(name) || !nonEmptyText(streamUrl) || !isHttpUrl(streamUrl)) continue;
    if (builtIds.has(id)) continue; // a repeated id keeps its first item: one card, one favourite mark per id
    const previous = byId.get(id) ?? byStream.get(streamUrl) ?? adopted.get(id);
    built.push(entryFromItem(item, previous));
    builtIds.add(id);
  }
  const locals = current.filter((e) => e.source === 'local' && !builtIds.has(e.id));
  return built.concat(locals);
}
