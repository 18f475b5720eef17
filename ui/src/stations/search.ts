import type { RadioEntry, SortOrder } from './types';

// Search, filters and sort of the station list. Brazilian Portuguese lower-casing for the
// search (no accent folding: "sao" does not find "São"), collation for the order.

const LOCALE = 'pt-BR';
const nameCollator = new Intl.Collator(LOCALE, { sensitivity: 'base', numeric: true });
const optionCollator = new Intl.Collator(LOCALE);

export function lowerPt(text: string): string {
  return text.toLocaleLowerCase(LOCALE);
}

// Portuguese has no special lower-casing rules (only Turkish, Azeri and Lithuanian do), so the
// plain mapping gives the same text as the locale's at a fraction of the cost; haystacks of a
// large directory are built with it.
function lowerFast(text: string): string {
  return text.toLowerCase();
}

const haystacks = new WeakMap<RadioEntry, string>();

/** Takes an entry's search text built elsewhere (the directory worker). */
export function rememberHaystack(e: RadioEntry, text: string): void {
  haystacks.set(e, text);
}

/** The text a search looks into; entries are immutable, so it is built once per entry. */
export function haystack(e: RadioEntry): string {
  let h = haystacks.get(e);
  if (h === undefined) {
    h = lowerFast(
      [e.name, e.city, e.state, e.region ?? '', e.category, e.dialLabel ?? '', (Array.isArray(e.genres) ? e.genres : []).join(' ')].join(' '),
    );
    haystacks.set(e, h);
  }
  return h;
}

export function compareNames(a: RadioEntry, b: RadioEntry): number {
  return nameCollator.compare(a.name, b.name);
}

function timeOf(e: RadioEntry): number {
  return e.createdAt ? Date.parse(e.createdAt) : Number.NaN;
}

export function compareNewest(a: RadioEntry, b: RadioEntry): number {
  const ta = timeOf(a);
  const tb = timeOf(b);
  const va = !Number.isNaN(ta);
  const vb = !Number.isNaN(tb);
  if (va || vb) {
    if (!va) return 1;
    if (!vb) return -1;
    if (ta !== tb) return tb - ta;
  }
  return compareNames(a, b);
}

/** Plain numbers whatever the unit, so AM (kHz) follows FM (MHz); no frequency goes last. */
export function compareFrequency(a: RadioEntry, b: RadioEntry): number {
  const fa = typeof a.frequency === 'number' && !Number.isNaN(a.frequency) ? a.frequency : Number.POSITIVE_INFINITY;
  const fb = typeof b.frequency === 'number' && !Number.isNaN(b.frequency) ? b.frequency : Number.POSITIVE_INFINITY;
  if (fa !== fb) return fa < fb ? -1 : 1;
  return compareNames(a, b);
}

export const COMPARATORS: Record<SortOrder, (a: RadioEntry, b: RadioEntry) => number> = {
  name: compareNames,
  newest: compareNewest,
  frequency: compareFrequency,
};

export interface ListQuery {
  favoritesOnly: boolean;
  search: string;
  region: string;
  genre: string;
  sort: SortOrder;
}

const orders = new WeakMap<readonly RadioEntry[], Uint32Array>();

const COMBINING_MARKS = /[\u0300-\u036f]/g;
const FAST_CHARS = /^[a-z0-9 ]*$/;
const DIGIT_RUN = /[0-9]+/g;

/**
 * A text whose plain order equals the name collation (accents and case ignored, digit runs as
 * numbers), for names made only of Latin letters, digits and blanks; null for any other name.
 * Collating thousands of names through Intl is what makes a large sync slow, and nearly every
 * station name takes this path. A digit run becomes its length as one character (between the
 * blank and the letters) followed by its digits without leading zeros.
 */
export function collationKey(name: string): string | null {
  const folded = name.normalize('NFD').replace(COMBINING_MARKS, '').toLowerCase();
  if (!FAST_CHARS.test(folded)) return null;
  return folded.replace(DIGIT_RUN, (run) => {
    const digits = run.replace(/^0+/, '') || '0';
    return digits.length > 40 ? '\u0000' : String.fromCharCode(0x30 + digits.length) + digits;
  });
}

interface Named {
  e: RadioEntry;
  key: string | null;
}

/** Same order as `compareNames`: the plain key where both names have one, else the collator. */
function compareNamed(a: Named, b: Named): number {
  if (a.key !== null && b.key !== null && !a.key.includes('\u0000') && !b.key.includes('\u0000')) {
    return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
  }
  return compareNames(a.e, b.e);
}

/** Indexes of the catalogue's entries in name order. */
export function nameOrder(catalogue: readonly RadioEntry[]): Uint32Array {
  const named: Named[] = catalogue.map((e) => ({ e, key: typeof e.name === 'string' ? collationKey(e.name) : null }));
  const order = Uint32Array.from(named.keys());
  order.sort((a, b) => compareNamed(named[a], named[b]));
  return order;
}

/** Takes a name order computed elsewhere (the directory worker) for this catalogue. */
export function rememberNameOrder(catalogue: readonly RadioEntry[], order: Uint32Array): void {
  orders.set(catalogue, order);
}

/**
 * Gives `next` the name order of `previous` where it is known: for catalogues whose names are
 * the same, in the same order (a favourite marked), collating them again would give it anyway.
 */
export function shareNameOrder(previous: readonly RadioEntry[], next: readonly RadioEntry[]): void {
  const order = orders.get(previous);
  if (order !== undefined && !orders.has(next)) orders.set(next, order);
}

/** Indexes of the catalogue's entries in name order; computed once per catalogue. */
function nameOrderOf(catalogue: readonly RadioEntry[]): Uint32Array {
  let order = orders.get(catalogue);
  if (order === undefined) {
    order = nameOrder(catalogue);
    orders.set(catalogue, order);
  }
  return order;
}

interface Keyed {
  e: RadioEntry;
  rank: number;
  key: number;
}

/**
 * The catalogue in the chosen order; a new array, the catalogue itself is left as it is. Same
 * order as `COMPARATORS`, computed on numbers: name ranks, creation times and frequencies.
 */
export function sortStations(catalogue: readonly RadioEntry[], sort: SortOrder): RadioEntry[] {
  const order = nameOrderOf(catalogue);
  if (sort === 'name') return Array.from(order, (i) => catalogue[i]);
  const ranks = new Uint32Array(order.length);
  order.forEach((index, rank) => (ranks[index] = rank));
  const keyed: Keyed[] = catalogue.map((e, i) => {
    let key = 0;
    if (sort === 'newest') {
      const t = timeOf(e);
      key = Number.isNaN(t) ? Number.POSITIVE_INFINITY : -t; // later first, undated last
    } else if (sort === 'frequency') {
      key = typeof e.frequency === 'number' && !Number.isNaN(e.frequency) ? e.frequency : Number.POSITIVE_INFINITY;
    }
    return { e, rank: ranks[i], key };
  });
  keyed.sort((a, b) => (a.key === b.key ? a.rank - b.rank : a.key < b.key ? -1 : 1));
  return keyed.map((k) => k.e);
}

const listTexts = new WeakMap<readonly RadioEntry[], string[]>();

/** The search text of each entry of a list, in the list's order; built once per list. */
function searchTexts(list: readonly RadioEntry[]): string[] {
  let texts = listTexts.get(list);
  if (!texts) {
    texts = list.map(haystack);
    listTexts.set(list, texts);
  }
  return texts;
}

type Filters = Omit<ListQuery, 'sort'>;

interface Filtered {
  sorted: readonly RadioEntry[];
  q: Filters;
  needle: string;
  /** indexes into `sorted` of the entries kept, in order */
  kept: number[];
}

/**
 * A filter that remembers its last answer. A keystroke that lengthens the search, the list and
 * the other filters unchanged, only looks among the stations the shorter search kept: whatever
 * contains the longer text contains the shorter one. The order given is kept, so a keystroke
 * filters an already sorted list.
 */
export function stationFilter(): (sorted: readonly RadioEntry[], q: Filters) => RadioEntry[] {
  let last: Filtered | null = null;
  return (sorted, q) => {
    const needle = lowerPt(q.search.trim());
    if (!q.favoritesOnly && needle === '' && q.region === '' && q.genre === '') {
      last = null;
      return sorted as RadioEntry[];
    }
    const narrows =
      last !== null && last.sorted === sorted && last.q.favoritesOnly === q.favoritesOnly &&
      last.q.region === q.region && last.q.genre === q.genre && needle.includes(last.needle);
    const candidates = narrows && last ? last.kept : null;
    const texts = needle === '' ? null : searchTexts(sorted);
    const kept: number[] = [];
    const count = candidates ? candidates.length : sorted.length;
    for (let j = 0; j < count; j++) {
      const i = candidates ? candidates[j] : j;
      const e = sorted[i];
      if (
        (!q.favoritesOnly || e.favorite === true) &&
        (texts === null || texts[i].includes(needle)) &&
        (q.region === '' || e.region === q.region) &&
        (q.genre === '' || (Array.isArray(e.genres) && e.genres.includes(q.genre)))
      ) {
        kept.push(i);
      }
    }
    last = { sorted, q, needle, kept };
    return kept.map((i) => sorted[i]);
  };
}

/** The entries of a sorted list that the filters keep, in the list's order. */
export function filterStations(sorted: readonly RadioEntry[], q: Filters): RadioEntry[] {
  return stationFilter()(sorted, q);
}

export function visibleStations(catalogue: readonly RadioEntry[], q: ListQuery): RadioEntry[] {
  return filterStations(sortStations(catalogue, q.sort), q);
}

export function regionOptions(catalogue: readonly RadioEntry[]): string[] {
  const set = new Set<string>();
  for (const e of catalogue) if (typeof e.region === 'string' && e.region !== '') set.add(e.region);
  return [...set].sort(optionCollator.compare);
}

export function genreOptions(catalogue: readonly RadioEntry[]): string[] {
  const set = new Set<string>();
  for (const e of catalogue) for (const g of Array.isArray(e.genres) ? e.genres : []) if (typeof g === 'string') set.add(g);
  return [...set].sort(optionCollator.compare);
}

/** "N estações" in the radios view (one included); "favorita" / "favoritas" in favourites. */
export function countLabel(count: number, favorites: boolean): string {
  if (!favorites) return `${count} estações`;
  return `${count} ${count === 1 ? 'favorita' : 'favoritas'}`;
}
