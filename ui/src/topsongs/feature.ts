// The top songs feature of one main window: ranking loads and the cover refresh loop.
import { effect } from '@preact/signals';
import type { AppContext } from '../core/context';
import type { StartupTask } from '../core/views';
import { invoke, isDesktopShell } from '../shell/bridge';
import { CoverRefresher } from './coverLoop';
import { loadRanking, openTopSongs, type RankingDeps } from './ranking';
import { asHeldRanking } from './songs';

function rankingDeps(app: AppContext): RankingDeps {
  return {
    ranking: app.state.ranking,
    loading: app.state.rankingLoading,
    desktop: isDesktopShell(),
    getTopSongs: () => invoke('get_top_songs'),
    notify: app.notices.showNotice,
    now: Date.now,
  };
}

export function loadRankingNow(app: AppContext, manual: boolean): Promise<void> {
  return loadRanking(rankingDeps(app), manual);
}

/** The sidebar's "Top músicas": the view, and a ranking when the held one is missing or old. */
export function openTopSongsView(app: AppContext): void {
  openTopSongs(rankingDeps(app), () => app.navigate('topSongs'));
}

/**
 * Runs a cover refresh whenever the view changes or a ranking with another label arrives; a
 * change of the cover table alone starts nothing. The window closing cancels the run.
 */
export const coverRefresh: StartupTask = (app) => {
  const s = app.state;
  const refresher = new CoverRefresher({
    findCover: (item) => invoke('find_song_cover', { artist: item.artist, title: item.title }),
    record: (key, check) => (s.covers.value = { ...s.covers.value, [key]: check }),
    now: Date.now,
    sleep: (ms) => new Promise((done) => setTimeout(done, ms)),
  });
  let lastView: string | null = null;
  let lastLabel: string | null = null;
  const stop = effect(() => {
    const view = s.view.value;
    const held = asHeldRanking(s.ranking.value);
    const label = held ? held.label : null;
    if (view === lastView && label === lastLabel) return;
    lastView = view;
    lastLabel = label;
    void refresher.trigger({
      active: isDesktopShell() && view === 'topSongs' && held !== null,
      items: held ? held.items : [],
      covers: s.covers.peek(),
    });
  });
  return () => {
    stop();
    refresher.cancel();
  };
};
