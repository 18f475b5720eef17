import { signal } from '@preact/signals';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NoticeKind } from '../state/types';
import type { StoredRanking } from './types';
import { COVER_PAUSE_MS, CoverRefresher } from './coverLoop';
import { loadRanking, openTopSongs, RANKING_NOTICES, type RankingDeps } from './ranking';
import { asHeldRanking, dueItems, FOUND_COVER_RECHECK_MS, hasPlayCounts, MISSING_COVER_RECHECK_MS, movementView, rankMovement, songKey, updatedText } from './songs';
import type { CoverCheck, SongCoverResult, TopSongItem, TopSongsRanking } from './types';

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const NOW = Date.UTC(2025, 4, 10, 12);

function item(rank: number, title = `Música ${rank}`, artist = 'Artista'): TopSongItem {
  return { rank, artist, title, plays: 100 - rank, previousRank: null };
}

function ranking(label: string, n = 3): TopSongsRanking {
  return { label, generatedAt: '', totalPlays: 1000, items: Array.from({ length: n }, (_, i) => item(i + 1)) };
}

describe('song key', () => {
  it('ignores accents and case but keeps spaces and punctuation', () => {
    expect(songKey({ artist: 'João', title: 'Canção' })).toBe(songKey({ artist: 'joao', title: 'CANCAO' }));
    expect(songKey({ artist: 'João', title: 'Canção' })).toBe('joao|cancao');
    expect(songKey({ artist: 'A', title: 'Sol-Lua' })).not.toBe(songKey({ artist: 'A', title: 'Sol Lua' }));
    expect(songKey({ artist: 'A', title: 'Sol  Lua' })).not.toBe(songKey({ artist: 'A', title: 'Sol Lua' }));
  });

  it('folds compatibility forms and keeps the artist and title apart', () => {
    expect(songKey({ artist: 'Ｍａｒｉａ', title: 'ﬁm' })).toBe('maria|fim');
    expect(songKey({ artist: 'a|b', title: 'c' })).toBe('a|b|c');
    expect(songKey({ artist: 'İ', title: '' })).toBe('i|');
  });
});

describe('movement', () => {
  it.each([
    [5, 2, 3, { kind: 'up', label: 'Subiu 3 posições', text: '+3' }],
    [3, 2, 1, { kind: 'up', label: 'Subiu 1 posição', text: '+1' }],
    [2, 3, -1, { kind: 'down', label: 'Caiu 1 posição', text: '-1' }],
    [1, 8, -7, { kind: 'down', label: 'Caiu 7 posições', text: '-7' }],
    [4, 4, 0, { kind: 'same', label: 'Manteve a posição', text: '-' }],
    [null, 4, null, { kind: 'new', label: 'Novo no ranking', text: 'Novo' }],
  ])('previous %s, rank %s', (previousRank, rank, movement, view) => {
    expect(rankMovement({ rank, previousRank })).toBe(movement);
    expect(movementView(movement)).toEqual(view);
  });
});

describe('updated time', () => {
  it('shows a valid generation time as a local short date and time', () => {
    const text = updatedText({ generatedAt: '2025-05-10T08:30:00-03:00', label: 'Ranking de hoje' });
    expect(text).toBe(new Intl.DateTimeFormat('pt-BR', { dateStyle: 'short', timeStyle: 'short' }).format(new Date('2025-05-10T11:30:00Z')));
    expect(text).toMatch(/^\d\d\/\d\d\/\d{4}/);
  });

  it("reads the public chart's time, written as in e-mail headers", () => {
    expect(updatedText({ generatedAt: 'Mon, 28 Oct 2024 04:29:58 +0000', label: 'Top Songs - Mon, 28 Oct 2024 04:29:58 +0000' })).toBe(
      new Intl.DateTimeFormat('pt-BR', { dateStyle: 'short', timeStyle: 'short' }).format(new Date(Date.UTC(2024, 9, 28, 4, 29, 58))),
    );
  });

  it.each([
    ['ontem à noite', 'Ranking de hoje', 'Ranking de hoje'],
    ['', 'Ranking de hoje', 'Ranking de hoje'],
    ['', '', 'Última atualização indisponível'],
    ['não é data', '', 'Última atualização indisponível'],
  ])('generatedAt %j, label %j', (generatedAt, label, text) => {
    expect(updatedText({ generatedAt, label })).toBe(text);
  });
});

describe('stored ranking', () => {
  it('reads members of the wrong type as empty and drops items without a rank', () => {
    const held = asHeldRanking({ label: 7, items: [{ rank: 1, artist: null, title: 'T', plays: '9', previousRank: '2' }, { title: 'no rank' }, null], fetchedAt: 5 });
    expect(held).toEqual({ label: '', generatedAt: '', totalPlays: 0, fetchedAt: 5, items: [{ rank: 1, artist: '', title: 'T', plays: 0, previousRank: null }] });
  });

  it.each([null, [], 'text', { label: 'x' }])('%j is no ranking', (stored) => {
    expect(asHeldRanking(stored)).toBeNull();
  });
});

describe('play counts', () => {
  const withPlays = (totalPlays: number, plays: number[]) => ({ totalPlays, items: plays.map((p, i) => ({ ...item(i + 1), plays: p })) });
  it.each([
    ['the ranking service counts plays', withPlays(12345, [1500, 1200]), true],
    ['only the songs carry plays', withPlays(0, [0, 3]), true],
    ['only the total is known', withPlays(40, [0, 0]), true],
    ['the public chart counts none', withPlays(0, [0, 0, 0]), false],
  ])('%s', (_name, ranking, shown) => {
    expect(hasPlayCounts(ranking)).toBe(shown);
  });
});

describe('covers due', () => {
  const song = item(1);
  const key = songKey(song);
  it.each([
    ['no entry', undefined, true],
    ['cover found 179 days ago', { filePath: '/c/a.jpg', checkedAt: NOW - 179 * DAY }, false],
    ['cover found exactly 180 days ago', { filePath: '/c/a.jpg', checkedAt: NOW - FOUND_COVER_RECHECK_MS }, true],
    ['no cover 13 days ago', { filePath: null, checkedAt: NOW - 13 * DAY }, false],
    ['no cover just under 14 days ago', { filePath: null, checkedAt: NOW - MISSING_COVER_RECHECK_MS + 1 }, false],
    ['no cover exactly 14 days ago', { filePath: null, checkedAt: NOW - MISSING_COVER_RECHECK_MS }, true],
    ['a damaged entry', { filePath: '/c/a.jpg', checkedAt: 'yesterday' }, true],
  ])('%s', (_name, entry, due) => {
    const covers = entry === undefined ? {} : ({ [key]: entry } as never);
    expect(dueItems([song], covers, NOW)).toHaveLength(due ? 1 : 0);
  });

  it('matches entries by song key, whatever the accents', () => {
    const covers = { [songKey({ artist: 'joao', title: 'cancao' })]: { filePath: null, checkedAt: NOW } };
    expect(dueItems([item(1, 'Canção', 'João'), item(2)], covers, NOW).map((i) => i.rank)).toEqual([2]);
  });
});

describe('ranking loads', () => {
  function deps(overrides: Partial<RankingDeps> = {}) {
    const notices: [string, NoticeKind][] = [];
    const d: RankingDeps = {
      ranking: signal<StoredRanking | null>(null),
      loading: signal(false),
      desktop: true,
      getTopSongs: vi.fn(async () => ranking('hoje')),
      notify: (text, kind) => notices.push([text, kind]),
      now: () => NOW,
      ...overrides,
    };
    return { d, notices };
  }
  const held = (fetchedAt: number) => ({ ...ranking('antes'), fetchedAt });

  it.each([
    ['manual success', true, null, 'ok', [[RANKING_NOTICES.updated, 'success']]],
    ['automatic success', false, null, 'ok', []],
    ['automatic failure with nothing held', false, null, 'fail', [[RANKING_NOTICES.unavailable, 'warning']]],
    ['manual failure with nothing held', true, null, 'fail', [[RANKING_NOTICES.unavailable, 'warning']]],
    ['manual failure with a ranking held', true, held(1), 'fail', [[RANKING_NOTICES.keptLast, 'warning']]],
    ['automatic failure with a ranking held', false, held(1), 'fail', []],
  ] as const)('%s', async (_name, manual, before, outcome, expected) => {
    const { d, notices } = deps({
      ranking: signal<StoredRanking | null>(before),
      getTopSongs: async () => {
        if (outcome === 'fail') throw 'Falha ao baixar ranking: timeout';
        return ranking('hoje');
      },
    });
    await loadRanking(d, manual);
    expect(notices).toEqual(expected);
    expect(d.loading.value).toBe(false);
    expect(d.ranking.value).toEqual(outcome === 'ok' ? { ...ranking('hoje'), fetchedAt: NOW } : before);
  });

  it('fails at once outside the desktop shell', async () => {
    const { d, notices } = deps({ desktop: false });
    await loadRanking(d, false);
    expect(d.getTopSongs).not.toHaveBeenCalled();
    expect(notices).toEqual([[RANKING_NOTICES.unavailable, 'warning']]);
  });

  it('runs one load at a time', async () => {
    let answer: (r: TopSongsRanking) => void = () => {};
    const { d } = deps({ getTopSongs: vi.fn(() => new Promise<TopSongsRanking>((r) => (answer = r))) });
    const first = loadRanking(d, true);
    expect(d.loading.value).toBe(true);
    await loadRanking(d, true);
    expect(d.getTopSongs).toHaveBeenCalledTimes(1);
    answer(ranking('hoje'));
    await first;
    expect(d.loading.value).toBe(false);
  });

  it.each([
    ['nothing held', null, true],
    ['held 11 h 59 min', held(NOW - 12 * HOUR + 60_000), false],
    ['held exactly 12 h', held(NOW - 12 * HOUR), true],
    ['held just now', held(NOW), false],
    ['received a minute from now, by a clock since set back', held(NOW + 60_000), true],
    ['a damaged record', { items: 'x' }, true],
  ])('opening the view with %s loads: %s', (_name, stored, loads) => {
    const { d } = deps({ ranking: signal<StoredRanking | null>(stored as StoredRanking | null) });
    const show = vi.fn();
    openTopSongs(d, show);
    expect(show).toHaveBeenCalledOnce();
    expect(d.getTopSongs).toHaveBeenCalledTimes(loads ? 1 : 0);
  });
});

describe('cover refresh', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
  });
  afterEach(() => vi.useRealTimers());

  type Answer = SongCoverResult | null | 'error';
  function refresher(answerFor: (item: TopSongItem) => Answer) {
    const lookups: { title: string; at: number }[] = [];
    const recorded: Record<string, CoverCheck> = {};
    const r = new CoverRefresher({
      findCover: async (i) => {
        lookups.push({ title: i.title, at: Date.now() });
        await new Promise((done) => setTimeout(done, 200)); // the lookup takes a while
        const a = answerFor(i);
        if (a === 'error') throw 'Falha ao buscar capa';
        return a;
      },
      record: (key, check) => (recorded[key] = check),
      now: () => Date.now(),
      sleep: (ms) => new Promise((done) => setTimeout(done, ms)),
    });
    return { r, lookups, recorded };
  }
  const songs = (n: number) => Array.from({ length: n }, (_, i) => item(i + 1));

  it('pauses after every lookup that reached the services, except the last', async () => {
    const { r, lookups, recorded } = refresher(() => null);
    const run = r.trigger({ active: true, items: songs(10), covers: {} });
    await vi.runAllTimersAsync();
    await run;
    expect(lookups).toHaveLength(10);
    const gaps = lookups.slice(1).map((l, i) => l.at - lookups[i].at);
    expect(gaps).toEqual(Array(9).fill(200 + COVER_PAUSE_MS));
    expect(Object.values(recorded).every((c) => c.filePath === null)).toBe(true);
    expect(r.busy).toBe(false);
  });

  it('adds no pause after a cover served from the cache, and pauses after an error', async () => {
    const answers: Answer[] = [{ filePath: '/c/1.jpg', fromCache: true }, 'error', { filePath: '/c/3.png', fromCache: false }, null];
    const { r, lookups, recorded } = refresher((i) => answers[i.rank - 1]);
    const run = r.trigger({ active: true, items: songs(4), covers: {} });
    await vi.runAllTimersAsync();
    await run;
    expect(lookups.map((l) => l.at - NOW)).toEqual([0, 200, 200 + 200 + COVER_PAUSE_MS, 3 * 200 + 2 * COVER_PAUSE_MS]);
    expect(recorded[songKey(item(1))]).toEqual({ filePath: '/c/1.jpg', checkedAt: NOW + 200 });
    expect(recorded[songKey(item(2))].filePath).toBeNull();
    expect(recorded[songKey(item(3))].filePath).toBe('/c/3.png');
  });

  it('asks only for the songs that are due', async () => {
    const { r, lookups } = refresher(() => null);
    const covers = { [songKey(item(2))]: { filePath: '/c/2.jpg', checkedAt: NOW - DAY } };
    const run = r.trigger({ active: true, items: songs(3), covers });
    await vi.runAllTimersAsync();
    await run;
    expect(lookups.map((l) => l.title)).toEqual(['Música 1', 'Música 3']);
    expect(r.trigger({ active: true, items: songs(1), covers: { [songKey(item(1))]: { filePath: null, checkedAt: NOW } } })).toBeNull();
    expect(r.trigger({ active: false, items: songs(3), covers: {} })).toBeNull();
  });

  it('a new trigger during the third lookup drops its result and asks for nothing more', async () => {
    const { r, lookups, recorded } = refresher(() => null);
    void r.trigger({ active: true, items: songs(6), covers: {} });
    await vi.advanceTimersByTimeAsync(2 * (200 + COVER_PAUSE_MS) + 100); // inside the third lookup
    expect(lookups).toHaveLength(3);
    expect(r.trigger({ active: false, items: songs(6), covers: {} })).toBeNull(); // leaving the view
    expect(r.busy).toBe(false);
    await vi.runAllTimersAsync();
    expect(lookups).toHaveLength(3);
    expect(Object.keys(recorded)).toEqual([songKey(item(1)), songKey(item(2))]);

    // coming back walks the songs still due, starting with the third
    const run = r.trigger({ active: true, items: songs(6), covers: recorded });
    await vi.runAllTimersAsync();
    await run;
    expect(lookups.slice(3).map((l) => l.title)).toEqual(['Música 3', 'Música 4', 'Música 5', 'Música 6']);
  });

  it('cancelling during a pause starts no further lookup', async () => {
    const { r, lookups } = refresher(() => null);
    void r.trigger({ active: true, items: songs(3), covers: {} });
    await vi.advanceTimersByTimeAsync(200 + 500);
    r.cancel();
    await vi.runAllTimersAsync();
    expect(lookups).toHaveLength(1);
  });
});
