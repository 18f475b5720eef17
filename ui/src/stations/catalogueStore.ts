import type { RadioEntry } from './types';

type Json = Record<string, unknown>;

function isRecord(v: unknown): v is Json {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const optionalText = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);

function number(v: unknown, limit = Number.MAX_VALUE): number | undefined {
  return typeof v === 'number' && Number.isFinite(v) && Math.abs(v) <= limit ? v : undefined;
}

/**
 * A stored entry with every field of the type the UI relies on. Storage may hold anything (an
 * older version, a hand edit): a member of the wrong type counts as absent, so a card, the
 * search or a sort never meets, say, an object where a city belongs.
 */
function readEntry(r: Json, favorites: ReadonlySet<string> | null): RadioEntry {
  const entry = { id: r.id, name: r.name, city: text(r.city), state: text(r.state) } as RadioEntry;
  const put = <K extends keyof RadioEntry>(key: K, value: RadioEntry[K] | undefined) => {
    if (value !== undefined) entry[key] = value;
  };
  put('country', optionalText(r.country));
  entry.category = text(r.category);
  put('region', optionalText(r.region));
  put('genres', Array.isArray(r.genres) ? r.genres.filter((g): g is string => typeof g === 'string') : undefined);
  put('broadcastType', optionalText(r.broadcastType));
  put('frequency', number(r.frequency));
  put('frequencyUnit', optionalText(r.frequencyUnit));
  put('dialLabel', optionalText(r.dialLabel));
  put('latitude', number(r.latitude, 90));
  put('longitude', number(r.longitude, 180));
  put('websiteUrl', optionalText(r.websiteUrl));
  put('createdAt', optionalText(r.createdAt));
  put('updatedAt', optionalText(r.updatedAt));
  entry.logo = text(r.logo);
  entry.streamUrl = r.streamUrl as string;
  entry.notes = text(r.notes);
  entry.favorite = favorites ? favorites.has(entry.id) : r.favorite === true;
  entry.source = r.source === 'local' ? 'local' : 'site';
  return entry;
}

/**
 * The stored catalogue. An entry the UI could not even show (not an object, or without text
 * id, name and stream address) is dropped rather than crash the page; the others are read
 * field by field. Favourite ids stored apart, when there are any, say which entries are
 * favourites. Anything that is not an array gives the built-in list.
 */
export function readCatalogue(value: unknown, builtin: RadioEntry[], favoriteIds: readonly string[] | null = null): RadioEntry[] {
  if (!Array.isArray(value)) return builtin;
  const favorites = favoriteIds && new Set(favoriteIds);
  const out: RadioEntry[] = [];
  for (const e of value) {
    if (isRecord(e) && typeof e.id === 'string' && typeof e.name === 'string' && typeof e.streamUrl === 'string') out.push(readEntry(e, favorites));
  }
  return out;
}

/** The ids of the catalogue's favourites, in its order. */
export function favoriteIds(catalogue: readonly RadioEntry[]): string[] {
  const ids: string[] = [];
  for (const e of catalogue) if (e.favorite) ids.push(e.id);
  return ids;
}

/** Whether `after` holds the entries of `before` in the same order, only favourite marks changed. */
export function onlyFavoritesChanged(before: readonly RadioEntry[], after: readonly RadioEntry[]): boolean {
  if (before.length !== after.length) return false;
  for (let i = 0; i < after.length; i++) {
    const a = before[i] as unknown as Json;
    const b = after[i] as unknown as Json;
    if (a === b) continue;
    const keys = Object.keys(b);
    if (keys.length !== Object.keys(a).length) return false;
    for (const k of keys) if (k !== 'favorite' && a[k] !== b[k]) return false;
  }
  return true;
}

/** The selected entry, else the first of the catalogue, else none. */
export function currentStationOf(catalogue: readonly RadioEntry[], selectedId: string): RadioEntry | null {
  return catalogue.find((e) => e.id === selectedId) ?? catalogue[0] ?? null;
}

// Catalogues a worker stores itself (a directory sync's): the page does not store them again.
const writtenElsewhere = new WeakSet<readonly RadioEntry[]>();

export function markWrittenElsewhere(catalogue: readonly RadioEntry[]): void {
  writtenElsewhere.add(catalogue);
}

export function isWrittenElsewhere(catalogue: readonly RadioEntry[]): boolean {
  return writtenElsewhere.has(catalogue);
}
