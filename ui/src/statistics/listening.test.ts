import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LivePlayer, type LiveAudio } from '../player/livePlayer';
import { playerHooks } from '../player/hooks';
import { createAppState } from '../app/appState';
import { KEYS, MemoryStore } from '../state/storage';
import type { RadioEntry } from '../stations/types';
import { LISTENING_CONFIRMATION_MS, ListeningStatistics, STATISTICS_TEXTS } from './listening';
import { loadStatistics } from './statistics';

/**
 * An audio element driven by the test: play requests succeed unless told, events on demand, and
 * while it plays its time goes on with the (fake) clock, as a live stream's does.
 */
class TestAudio implements LiveAudio {
  src = '';
  volume = 1;
  paused = true;
  error: unknown = null;
  currentTime = 0;
  refuseNext = false;
  private clock: ReturnType<typeof setInterval> | undefined;
  private listeners = new Map<string, () => void>();
  pause() {
    this.paused = true;
    clearInterval(this.clock);
  }
  load() {}
  removeAttribute() {
    this.src = '';
  }
  play() {
    if (this.refuseNext) {
      this.refuseNext = false;
      return Promise.reject(new DOMException('no supported source', 'NotSupportedError'));
    }
    this.paused = false;
    clearInterval(this.clock);
    this.clock = setInterval(() => {
      this.currentTime += 0.25;
      this.fire('timeupdate');
    }, 250);
    return Promise.resolve();
  }
  addEventListener(type: string, cb: () => void) {
    this.listeners.set(type, cb);
  }
  removeEventListener(type: string) {
    this.listeners.delete(type);
  }
  fire(type: string) {
    this.listeners.get(type)?.();
  }
}

const local: RadioEntry = {
  id: 'local-1700000000000', name: 'Minha', city: '', state: '', category: '', logo: '', streamUrl: 'http://x/l.mp3',
  notes: '', favorite: false, source: 'local',
};

function setup(consent: boolean) {
  const store = new MemoryStore();
  store.setItem(KEYS.radios, '');
  const s = createAppState(store, 0, 'https://api.example');
  // the built-in stations get their addresses from the directory; here each has its own
  s.catalogue.value = [...s.catalogue.value.map((e) => ({ ...e, streamUrl: e.streamUrl || `http://radio.test/${e.id}` })), local];
  s.settings.value = { ...s.settings.value, anonymousStatisticsEnabled: consent };
  const audio = new TestAudio();
  const stats = new ListeningStatistics({ store, settings: s.settings, audio: () => audio });
  const player = new LivePlayer(s, { audio, hooks: { ...playerHooks, ...hooksOf(stats) }, notify: () => {} });
  const station = (id: string) => s.catalogue.value.find((e) => e.id === id) as RadioEntry;
  const today = () => loadStatistics(store).at(-1)?.stations ?? {};
  return { store, s, audio, stats, player, station, today };
}

function hooksOf(stats: ListeningStatistics) {
  const { countSelection, startTracking, startListeningConfirmation, cancelListeningConfirmation, countFailure } = stats;
  return { countSelection, startTracking, startListeningConfirmation, cancelListeningConfirmation, countFailure };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** Plays a station from its card: select it, then play, then the element reports playing. */
async function listen(t: ReturnType<typeof setup>, id: string) {
  t.player.selectStation(t.station(id));
  t.player.togglePlayback();
  await vi.advanceTimersByTimeAsync(0);
  t.audio.fire('playing');
}

describe('what is counted', () => {
  it('counts nothing without consent: the key stays absent', async () => {
    const t = setup(false);
    await listen(t, 'energia');
    await vi.advanceTimersByTimeAsync(LISTENING_CONFIRMATION_MS * 2);
    t.audio.fire('error');
    expect(t.store.getItem(KEYS.statistics)).toBeNull();
  });

  it('never counts a station the user added', async () => {
    const t = setup(true);
    await listen(t, local.id);
    await vi.advanceTimersByTimeAsync(LISTENING_CONFIRMATION_MS + 1000);
    expect(t.store.getItem(KEYS.statistics)).toBeNull();
  });

  it('confirms listening after 30 uninterrupted seconds only', async () => {
    const t = setup(true);
    await listen(t, 'energia');
    await vi.advanceTimersByTimeAsync(29_000);
    t.audio.fire('pause');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(t.today().energia).toMatchObject({ selected: 1, confirmedListening: 0 });

    t.audio.fire('playing'); // after a buffering pause a new stretch starts
    await vi.advanceTimersByTimeAsync(31_000);
    expect(t.today().energia.confirmedListening).toBe(1);
  });

  it('a stop or a move to another station before 30 s confirms nothing for the first', async () => {
    const t = setup(true);
    await listen(t, 'energia');
    await vi.advanceTimersByTimeAsync(20_000);
    t.player.stepStation('next');
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(t.today().energia.confirmedListening).toBe(0);
    const next = t.s.currentStation.value as RadioEntry;
    expect(t.today()[next.id]).toMatchObject({ selected: 1 }); // a direct tune counts as a selection
  });

  it('a start that fails both ways counts one failure, of the element’s kind; a new start may count one more', async () => {
    const t = setup(true);
    t.player.selectStation(t.station('energia'));
    t.audio.refuseNext = true;
    t.audio.error = { code: 2 };
    t.player.togglePlayback();
    t.audio.fire('error');
    await vi.advanceTimersByTimeAsync(0);
    t.audio.fire('error');
    expect(t.today().energia.failures).toEqual({ network: 1, format: 0, decoder: 0, other: 0 });

    t.audio.error = null;
    t.audio.refuseNext = true;
    t.player.togglePlayback();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.today().energia.failures).toEqual({ network: 1, format: 0, decoder: 0, other: 1 });
  });
});

describe('the consent switch', () => {
  const ui = (answer: boolean) => {
    const asked: string[] = [];
    const notices: string[] = [];
    return { asked, notices, confirm: (q: string) => (asked.push(q), answer), notify: (text: string) => notices.push(text) };
  };

  it('declining the question leaves it off and stores nothing', () => {
    const t = setup(false);
    const u = ui(false);
    expect(t.stats.setConsent(true, u)).toBe(false);
    expect(u.asked).toEqual([STATISTICS_TEXTS.consentQuestion]);
    expect(t.s.settings.value.anonymousStatisticsEnabled).toBe(false);
    expect(u.notices).toEqual([]);
  });

  it('accepting switches it on; switching off erases the summaries and stops a pending confirmation', async () => {
    const t = setup(false);
    const u = ui(true);
    t.stats.setConsent(true, u);
    expect(t.s.settings.value).toMatchObject({ anonymousStatisticsEnabled: true, analyticsNextAttemptAt: 0 });
    await listen(t, 'energia');
    expect(t.store.getItem(KEYS.statistics)).not.toBeNull();

    t.stats.setConsent(false, u);
    await vi.advanceTimersByTimeAsync(LISTENING_CONFIRMATION_MS + 1000);
    expect(t.store.getItem(KEYS.statistics)).toBeNull();
    expect(u.notices).toEqual([STATISTICS_TEXTS.enabled, STATISTICS_TEXTS.cleared]);
    expect(u.asked).toHaveLength(1); // switching off asks nothing
  });
});
