import type { Signal } from '@preact/signals';
import type { NoticeKind } from '../state/types';
import type { StoredRanking } from './types';
import { asHeldRanking } from './songs';
import type { TopSongsRanking } from './types';

/** A stored ranking this old is replaced when the view opens. */
export const RANKING_MAX_AGE_MS = 720 * 60_000;

export const RANKING_NOTICES = {
  updated: 'Ranking diário atualizado.',
  keptLast: 'Não foi possível atualizar agora. Mantive o último ranking salvo.',
  unavailable: 'Não foi possível carregar o ranking agora.',
} as const;

export interface RankingDeps {
  ranking: Signal<StoredRanking | null>;
  loading: Signal<boolean>;
  desktop: boolean;
  getTopSongs(): Promise<TopSongsRanking>;
  notify(text: string, kind: NoticeKind): void;
  now(): number;
}

/**
 * Stale when old enough, and also when received "in the future": the clock was wrong then or
 * is wrong now, and waiting for it to catch up could keep an old ranking for years.
 */
export function rankingIsStale(stored: StoredRanking | null, now: number): boolean {
  const held = asHeldRanking(stored);
  if (held === null) return true;
  const age = now - held.fetchedAt;
  return age < 0 || age >= RANKING_MAX_AGE_MS;
}

/**
 * Fetches the daily ranking. A failure never touches the held ranking; it is reported when the
 * user asked, or when there is nothing to show instead.
 */
export async function loadRanking(deps: RankingDeps, manual: boolean): Promise<void> {
  if (deps.loading.value) return;
  deps.loading.value = true;
  try {
    if (!deps.desktop) throw new Error('no backend in this page');
    const result = await deps.getTopSongs();
    deps.ranking.value = { ...result, fetchedAt: deps.now() };
    if (manual) deps.notify(RANKING_NOTICES.updated, 'success');
  } catch {
    const held = asHeldRanking(deps.ranking.value) !== null;
    if (manual || !held) deps.notify(held ? RANKING_NOTICES.keptLast : RANKING_NOTICES.unavailable, 'warning');
  } finally {
    deps.loading.value = false;
  }
}

/** Opening the view loads a ranking when none is held or the held one is 12 hours old. */
export function openTopSongs(deps: RankingDeps, show: () => void): void {
  show();
  if (rankingIsStale(deps.ranking.value, deps.now())) void loadRanking(deps, false);
}
