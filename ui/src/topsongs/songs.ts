import type { CoverTable } from './types';
import type { CoverCheck, HeldRanking, TopSongItem } from './types';
import { onFirstUse } from '../core/onFirstUse';

const HOUR_MS = 3_600_000;
/** a found cover is asked for again only after 180 days */
export const FOUND_COVER_RECHECK_MS = 4320 * HOUR_MS;
/** a song without a cover is asked for again after 14 days */
export const MISSING_COVER_RECHECK_MS = 336 * HOUR_MS;

/**
 * The cover table's key of a song: accents and letter case do not matter, spaces and
 * punctuation do.
 */
export function songKey(item: Pick<TopSongItem, 'artist' | 'title'>): string {
  return `${item.artist}|${item.title}`
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLocaleLowerCase('pt-BR');
}

/** Positions gained since the day before (negative: lost); null for a song new to the ranking. */
export function rankMovement(item: Pick<TopSongItem, 'rank' | 'previousRank'>): number | null {
  return item.previousRank === null ? null : item.previousRank - item.rank;
}

export type MovementClass = 'new' | 'up' | 'down' | 'same';

export interface MovementView {
  kind: MovementClass;
  /** tooltip */
  label: string;
  /** what the badge shows besides its icon */
  text: string;
}

function positions(n: number): string {
  return `${n} ${n === 1 ? 'posição' : 'posições'}`;
}

export function movementView(movement: number | null): MovementView {
  if (movement === null) return { kind: 'new', label: 'Novo no ranking', text: 'Novo' };
  if (movement > 0) return { kind: 'up', label: `Subiu ${positions(movement)}`, text: `+${movement}` };
  if (movement < 0) return { kind: 'down', label: `Caiu ${positions(-movement)}`, text: String(movement) };
  return { kind: 'same', label: 'Manteve a posição', text: '-' };
}

/** A stored record counts only with a numeric time; anything else is asked for again. */
function validCheck(entry: unknown): CoverCheck | null {
  if (!entry || typeof entry !== 'object') return null;
  const { filePath, checkedAt } = entry as Record<string, unknown>;
  if (typeof checkedAt !== 'number' || !Number.isFinite(checkedAt)) return null;
  return { filePath: typeof filePath === 'string' ? filePath : null, checkedAt };
}

export function coverCheckOf(covers: CoverTable, item: TopSongItem): CoverCheck | null {
  return validCheck(Object.prototype.hasOwnProperty.call(covers, songKey(item)) ? covers[songKey(item)] : null);
}

export function isCoverDue(check: CoverCheck | null, now: number): boolean {
  if (!check) return true;
  const age = now - check.checkedAt;
  return age >= (check.filePath !== null ? FOUND_COVER_RECHECK_MS : MISSING_COVER_RECHECK_MS);
}

/** The ranking's songs whose cover should be looked up now, in ranking order. */
export function dueItems(items: readonly TopSongItem[], covers: CoverTable, now: number): TopSongItem[] {
  return items.filter((item) => isCoverDue(coverCheckOf(covers, item), now));
}

/**
 * Whether the ranking counts plays. The public chart read when the ranking service is not
 * configured has none, and "0 execuções" beside every song would say something false.
 */
export function hasPlayCounts(ranking: Pick<HeldRanking, 'totalPlays' | 'items'>): boolean {
  return ranking.totalPlays > 0 || ranking.items.some((item) => item.plays > 0);
}

const shortDateTime = onFirstUse(() => new Intl.DateTimeFormat('pt-BR', { dateStyle: 'short', timeStyle: 'short' }));

/** The summary's "updated" value. */
export function updatedText(ranking: Pick<HeldRanking, 'generatedAt' | 'label'>): string {
  if (ranking.generatedAt !== '') {
    const when = new Date(ranking.generatedAt);
    if (!Number.isNaN(when.getTime())) return shortDateTime().format(when);
  }
  return ranking.label !== '' ? ranking.label : 'Última atualização indisponível';
}

function text(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

// JSON text such as 1e999 parses to Infinity, which the view would show as a rank or a movement
function finiteNumber(v: unknown): v is number {
  return typeof v === 'number' && Number.isFinite(v);
}

function count(v: unknown): number {
  return finiteNumber(v) ? v : 0;
}

/**
 * The held ranking as the view may read it. Storage may hold anything, so a record that is not
 * an object with an item list counts as none and members of the wrong type as empty.
 */
export function asHeldRanking(stored: unknown): HeldRanking | null {
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return null;
  const r = stored as Record<string, unknown>;
  if (!Array.isArray(r.items)) return null;
  const items = r.items
    .filter((i): i is Record<string, unknown> => !!i && typeof i === 'object' && finiteNumber((i as Record<string, unknown>).rank))
    .map((i) => ({
      rank: i.rank as number,
      artist: text(i.artist),
      title: text(i.title),
      plays: count(i.plays),
      previousRank: finiteNumber(i.previousRank) ? i.previousRank : null,
    }));
  return { label: text(r.label), generatedAt: text(r.generatedAt), totalPlays: count(r.totalPlays), items, fetchedAt: count(r.fetchedAt) };
}
