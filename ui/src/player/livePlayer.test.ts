import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { effect } from '@preact/signals';
import { createAppState } from '../app/appState';
import { MemoryStore, KEYS } from '../state/storage';
import type { RadioEntry } from '../stations/types';
import { playerHooks } from './hooks';
import { LINES, LivePlayer, METADATA_POLL_MS, PLAYER_NOTICES, stepTarget, type LiveAudio } from './livePlayer';
import { metadataLine } from './metadata';
import { RECONNECT_GIVE_UP_MS, STALL_MS, TRY_TIMEOUT_MS } from './reconnect';

/**
 * An audio element whose play requests the test settles. While it plays, its time goes on as
 * the (possibly fake) clock does, unless `silent` holds it as a stalled stream would.
 */
class FakeAudio implements LiveAudio {
  src = '';
  volume = 1;
  error: unknown = null;
  currentTime = 0;
  log: string[] = [];
  failNext = false;
  /** play requests against these addresses fail, as against a server that is gone */
  dead = new Set<string>();
  /** play requests against these addresses never settle */
  hanging = new Set<string>();
  silent = false;
  private clock: ReturnType<typeof setInterval> | undefined;
  private listeners = new Map<string, () => void>();
  pause() {
    this.log.push('pause');
    clearInterval(this.clock);
  }
  load() {
    this.log.push('load');
  }
  removeAttribute(name: string) {
    if (name === 'src') this.src = '';
  }
  play() {
    this.log.push(`play ${this.src}`);
    if (this.failNext || this.dead.has(this.src)) {
      // as a browser does: the element reports the error, then the play request fails
      if (this.dead.has(this.src)) this.fire('error');
      this.failNext = false;
      return Promise.reject(new Error('NotSupportedError'));
    }
    if (this.hanging.has(this.src)) return new Promise<void>(() => {});
    clearInterval(this.clock);
    this.clock = setInterval(() => {
      if (this.silent) return;
      this.currentTime += 0.25;
      this.fire('timeupdate');
    }, 250);
    // as a browser does: "playing" is fired before the play request settles
    this.fire('playing');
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

const settle = () => new Promise((r) => setTimeout(r, 0));

function setup(opts: { metadata?: (url: string) => Promise<unknown>; catalogue?: string; resolve?: (url: string) => Promise<string>; selected?: string } = {}) {
  const store = new MemoryStore();
  if (opts.selected) store.setItem(KEYS.selected, opts.selected);
  if (opts.catalogue) store.setItem(KEYS.radios, opts.catalogue);
  const s = createAppState(store, 0, 'https://api.example');
  // the built-in stations get their addresses from the directory; here each has its own
  s.catalogue.value = s.catalogue.value.map((e) => ({ ...e, streamUrl: e.streamUrl || `http://radio.test/${e.id}` }));
  const audio = new FakeAudio();
  const notices: string[] = [];
  const failures: unknown[] = [];
  const hooks = { ...playerHooks, countFailure: (_st: RadioEntry | null, e: unknown) => failures.push(e) };
  const player = new LivePlayer(s, { audio, hooks, notify: (t) => notices.push(t), readMetadata: opts.metadata, resolveStream: opts.resolve });
  const station = (id: string) => s.catalogue.value.find((e) => e.id === id) as RadioEntry;
  return { s, audio, player, notices, failures, station };
}

describe('selecting versus playing', () => {
  it('pressing a card while idle only selects it', async () => {
    const { s, audio, player, station } = setup();
    player.selectStation(station('energia'));
    await settle();
    expect(s.currentStation.value?.id).toBe('energia');
    expect(s.live.status.value).toBe(LINES.ready);
    expect(s.live.playing.value).toBe(false);
    expect(audio.log.filter((l) => l.startsWith('play'))).toEqual([]);
  });

  it('play, pause and play again reconnects to the live stream each time', async () => {
    const { s, audio, player, station } = setup();
    const lines: string[] = [];
    player.togglePlayback();
    lines.push(s.live.status.value);
    await settle();
    lines.push(s.live.status.value);
    player.togglePlayback();
    lines.push(s.live.status.value);
    player.togglePlayback();
    lines.push(s.live.status.value);
    await settle();
    lines.push(s.live.status.value);
    expect(lines).toEqual([LINES.resuming, LINES.live, LINES.paused, LINES.resuming, LINES.live]);
    // the pause released the stream rather than pausing it
    expect(audio.log).toEqual(['pause', 'load', `play ${station('sds-rs').streamUrl}`, 'pause', 'load', 'pause', 'load', `play ${station('sds-rs').streamUrl}`]);
    expect(s.live.playing.value).toBe(true);
  });

  it('pressing another card while playing moves playback to it', async () => {
    const { s, audio, player, station } = setup();
    player.togglePlayback();
    await settle();
    player.selectStation(station('mix-sp'));
    expect(s.live.loading.value).toBe(true);
    await settle();
    expect(audio.src).toBe(station('mix-sp').streamUrl);
    expect([s.live.playing.value, s.live.loading.value, s.live.status.value]).toEqual([true, false, LINES.live]);
  });

  it('after a failed start a different card starts at once; the same card only selects', async () => {
    const { s, audio, player, notices, failures, station } = setup();
    audio.failNext = true;
    player.togglePlayback();
    await settle();
    expect([s.live.unavailable.value, s.live.playing.value]).toEqual([true, false]);
    expect(notices).toEqual([PLAYER_NOTICES.startFailed]);
    expect(failures).toHaveLength(1);

    player.selectStation(station('sds-rs'));
    expect(s.live.status.value).toBe(LINES.ready);

    player.selectStation(station('energia'));
    expect(s.live.status.value).toBe(LINES.connecting);
    await settle();
    expect([s.live.playing.value, s.live.unavailable.value]).toEqual([true, false]);
    // started once, not a second time by the selection change that came with it
    expect(audio.log.filter((l) => l.startsWith('play')).length).toBe(2);
  });

  it('a move that fails gives its own notice and the failed state', async () => {
    const { s, audio, player, notices, station } = setup();
    player.togglePlayback();
    await settle();
    audio.failNext = true;
    player.selectStation(station('mix-sp'));
    await settle();
    expect(notices).toEqual([PLAYER_NOTICES.moveFailed]);
    expect([s.live.playing.value, s.live.unavailable.value, s.live.loading.value]).toEqual([false, true, false]);
  });

  it('tuning while idle, pressing another card, then the tuned one again moves playback each time', async () => {
    const { s, audio, player, station } = setup();
    player.tuneStation(station('clube-df'));
    expect(s.live.status.value).toBe(LINES.tuning);
    await settle();
    player.selectStation(station('bh-fm'));
    await settle();
    player.selectStation(station('clube-df'));
    await settle();
    const plays = audio.log.filter((l) => l.startsWith('play')).map((l) => l.slice(5));
    expect(plays).toEqual([station('clube-df').streamUrl, station('bh-fm').streamUrl, station('clube-df').streamUrl]);
    expect(s.live.playing.value).toBe(true);
  });

  it('tuning while a station plays starts the tuned station once', async () => {
    const { s, audio, player, station } = setup();
    player.togglePlayback();
    await settle();
    audio.log.length = 0;
    player.tuneStation(station('mania-rj'));
    await settle();
    expect(audio.log.filter((l) => l.startsWith('play'))).toEqual([`play ${station('mania-rj').streamUrl}`]);
    expect([s.live.playing.value, s.live.status.value]).toEqual([true, LINES.live]);
  });

  it('adding a station while another plays switches playback to the new one', async () => {
    const { s, audio, player, station } = setup();
    player.togglePlayback();
    await settle();
    const added = { ...station('sds-rs'), id: 'local-1', name: 'Nova Local', streamUrl: 'http://local.example/live', source: 'local' as const };
    s.catalogue.value = [...s.catalogue.value, added];
    s.selectedId.value = added.id;
    await settle();
    expect(audio.src).toBe('http://local.example/live');
    expect(s.live.playing.value).toBe(true);
  });

  it('a start superseded by a pause does not turn playing back on', async () => {
    const { s, player } = setup();
    player.togglePlayback();
    player.togglePlayback(); // pressed again while connecting
    await settle();
    expect([s.live.playing.value, s.live.loading.value, s.live.status.value]).toEqual([false, false, LINES.paused]);
  });

  it('stop keeps the station selected and shows "Parada"', async () => {
    const { s, player } = setup();
    player.togglePlayback();
    await settle();
    player.stopPlayback();
    expect([s.live.playing.value, s.live.status.value, s.currentStation.value?.id]).toEqual([false, LINES.stopped, 'sds-rs']);
  });

  it('with an empty catalogue the toggle does nothing', async () => {
    const { s, audio, player } = setup({ catalogue: '[]' });
    player.togglePlayback();
    await settle();
    expect(audio.log).toEqual([]);
    expect(s.live.status.value).toBe(LINES.live);
  });
});

describe('audio element events', () => {
  it('a start goes from connecting to playing without passing through idle, as the mini player shows it', async () => {
    const { s, player, station } = setup();
    const seen: string[] = [];
    const off = effect(() => void seen.push(`${s.live.loading.value ? 'loading' : '-'} ${s.live.playing.value ? 'playing' : '-'}`));
    player.togglePlayback();
    await settle();
    player.selectStation(station('energia'));
    await settle();
    off();
    expect(seen).toEqual(['- -', 'loading -', 'loading playing', '- playing', 'loading playing', '- playing']);
  });

  it('buffering shows the loader, and an error while playing starts reconnecting without a notice', async () => {
    const { s, audio, player, notices, failures } = setup();
    player.togglePlayback();
    await settle();
    audio.fire('waiting');
    expect(s.live.loading.value).toBe(true);
    audio.fire('playing');
    expect(s.live.loading.value).toBe(false);
    audio.fire('error');
    expect([s.live.playing.value, s.live.loading.value, s.live.status.value]).toEqual([false, true, LINES.reconnecting]);
    expect(audio.src).toBe(''); // let go of the dead stream
    expect(notices).toEqual([]);
    expect(failures).toHaveLength(1);
    player.togglePlayback();
  });

  it('ignores an error from a source already released', async () => {
    const { s, audio, player } = setup();
    player.togglePlayback();
    await settle();
    player.togglePlayback();
    audio.fire('error');
    expect([s.live.unavailable.value, s.live.status.value]).toEqual([false, LINES.paused]);
  });
});

describe('reconnection', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function playing(opts: Parameters<typeof setup>[0] = {}) {
    const t = setup(opts);
    t.player.togglePlayback();
    await vi.advanceTimersByTimeAsync(1000);
    const url = t.station('sds-rs').streamUrl;
    const tries = () => t.audio.log.filter((l) => l === `play ${url}`).length - 1;
    return { ...t, url, tries };
  }
  const state = (s: ReturnType<typeof setup>['s']) => [s.live.playing.value, s.live.loading.value, s.live.status.value];

  it('a station that never comes back is tried after 1, 2, 4, 8, 16, then every 30 s, and given up at 5 minutes', async () => {
    const { s, audio, player, notices, failures, url } = await playing();
    audio.dead.add(url);
    const dropAt = Date.now();
    const triedAt: number[] = [];
    const play = audio.play.bind(audio);
    audio.play = () => {
      triedAt.push((Date.now() - dropAt) / 1000);
      return play();
    };
    audio.fire('ended');
    expect(state(s)).toEqual([false, true, LINES.reconnecting]);
    await vi.advanceTimersByTimeAsync(RECONNECT_GIVE_UP_MS - 1);
    expect(triedAt).toEqual([1, 3, 7, 15, 31, 61, 91, 121, 151, 181, 211, 241, 271]);
    expect([...state(s), audio.src, notices]).toEqual([false, true, LINES.reconnecting, '', []]);
    await vi.advanceTimersByTimeAsync(1);
    expect([...state(s), audio.src, notices]).toEqual([false, false, LINES.stopped, '', [PLAYER_NOTICES.gaveUp]]);
    expect(failures).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(RECONNECT_GIVE_UP_MS);
    expect(triedAt).toHaveLength(13);
    player.dispose();
  });

  it('a stream silent for 10 s is dropped, and plays again without a click when its server is back', async () => {
    const { s, audio, player, notices, url, tries } = await playing();
    audio.silent = true;
    audio.dead.add(url);
    await vi.advanceTimersByTimeAsync(STALL_MS - 500);
    expect(s.live.playing.value).toBe(true);
    await vi.advanceTimersByTimeAsync(500);
    expect(state(s)).toEqual([false, true, LINES.reconnecting]);
    audio.silent = false;
    await vi.advanceTimersByTimeAsync(20_000); // tries at 1, 3, 7 and 15 s fail
    expect(tries()).toBe(4);
    audio.dead.delete(url);
    await vi.advanceTimersByTimeAsync(11_000); // the try at 31 s
    expect([...state(s), audio.src, notices]).toEqual([true, false, LINES.live, url, []]);
    expect(tries()).toBe(5);
    player.dispose();
  });

  it('a try that hangs counts as failed after its time-out, and the next one follows', async () => {
    const { audio, player, url, tries } = await playing();
    audio.hanging.add(url);
    audio.fire('error');
    await vi.advanceTimersByTimeAsync(1000 + TRY_TIMEOUT_MS + 2000 - 1);
    expect(tries()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(tries()).toBe(2);
    player.dispose();
  });

  it('a pause or another station ends it', async () => {
    for (const act of ['pause', 'station'] as const) {
      const { s, audio, player, notices, station, url, tries } = await playing();
      audio.dead.add(url);
      audio.fire('error');
      await vi.advanceTimersByTimeAsync(2000);
      if (act === 'pause') player.togglePlayback();
      else player.selectStation(station('energia'));
      await vi.advanceTimersByTimeAsync(RECONNECT_GIVE_UP_MS);
      expect(tries()).toBe(1);
      expect(notices).toEqual([]);
      expect(state(s)).toEqual(act === 'pause' ? [false, false, LINES.paused] : [true, false, LINES.live]);
      player.dispose();
    }
  });
});

describe('the station heard is the station shown', () => {
  it('a card pressed while another station connects is the one that plays', async () => {
    const { s, audio, player, station } = setup();
    audio.hanging.add(station('sds-rs').streamUrl);
    player.togglePlayback();
    await settle();
    player.selectStation(station('energia'));
    await settle();
    expect([s.live.playing.value, audio.src, player.station.value?.id]).toEqual([true, station('energia').streamUrl, 'energia']);
    player.dispose();
  });

  it('a sync that drops the playing station keeps it current until another is picked', async () => {
    const { s, audio, player, station } = setup();
    player.selectStation(station('energia'));
    player.togglePlayback();
    await settle();
    const energia = station('energia');
    s.catalogue.value = s.catalogue.value.filter((e) => e.id !== 'energia');
    expect([player.station.value?.name, s.live.playing.value, audio.src]).toEqual([energia.name, true, energia.streamUrl]);
    player.selectStation(station('mix-sp'));
    await settle();
    expect([player.station.value?.id, audio.src]).toEqual(['mix-sp', station('mix-sp').streamUrl]);
    player.dispose();
  });

  it('the first station, playing in place of a selected id that names none, stays when a sync drops it', async () => {
    const { s, audio, player } = setup({ selected: 'gone' });
    const first = s.catalogue.value[0];
    player.togglePlayback();
    await settle();
    s.catalogue.value = s.catalogue.value.slice(1);
    await settle();
    expect([player.station.value?.id, s.selectedId.value, audio.src, audio.log.filter((l) => l.startsWith('play')).length]).toEqual([
      first.id, first.id, first.streamUrl, 1,
    ]);
    player.dispose();
  });

  it('a sync that gives the playing station a new id follows it without restarting the stream', async () => {
    const { s, audio, player, station } = setup();
    player.togglePlayback();
    await settle();
    const plays = audio.log.length;
    s.catalogue.value = s.catalogue.value.map((e) => (e.id === 'sds-rs' ? { ...e, id: 'rb-9f1c' } : e));
    await settle();
    expect([s.selectedId.value, player.station.value?.id, s.live.playing.value, audio.log.length]).toEqual(['rb-9f1c', 'rb-9f1c', true, plays]);
    expect(station('rb-9f1c').streamUrl).toBe(audio.src);
    player.dispose();
  });
});

describe('playlist addresses', () => {
  it('plays the stream the backend resolves, and reads its metadata there', async () => {
    const read: string[] = [];
    const { s, audio, player } = setup({
      resolve: async (url) => (url.endsWith('sds-rs') ? 'http://relay.test/live.mp3' : url),
      metadata: async (url) => (read.push(url), { title: 'Agora' }),
    });
    player.togglePlayback();
    await settle();
    await settle();
    expect([audio.src, s.live.playing.value, read]).toEqual(['http://relay.test/live.mp3', true, ['http://relay.test/live.mp3']]);
    player.dispose();
  });

  it('a playlist that cannot be read is a failed start', async () => {
    const { s, audio, player, notices } = setup({ resolve: () => Promise.reject(new Error('sem playlist')) });
    player.togglePlayback();
    await settle();
    expect([s.live.playing.value, s.live.unavailable.value, s.live.loading.value, notices, audio.log.some((l) => l.startsWith('play'))]).toEqual([
      false, true, false, [PLAYER_NOTICES.startFailed], false,
    ]);
    player.dispose();
  });
});

describe('volume', () => {
  it('slider to 0.5, mute, unmute returns to 0.5', () => {
    const { s, audio, player } = setup();
    player.setVolume(0.5);
    player.toggleMute();
    expect([s.live.volume.value, audio.volume]).toEqual([0, 0]);
    player.toggleMute();
    expect([s.live.volume.value, audio.volume]).toEqual([0.5, 0.5]);
  });

  it.each([
    [1.7, 1],
    [-3, 0],
    [Number.NaN, 0],
  ])('a volume of %s plays at %s', (given, applied) => {
    const { s, player } = setup();
    player.setVolume(given);
    expect(s.live.volume.value).toBe(applied);
  });
});

describe('metadata poll', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('reads at once and every 20 s while playing, and stops when paused', async () => {
    const answers = [{ artist: 'Artista', title: 'Musica', raw: 'x' }, { artist: '', title: '', raw: '' }, { title: 'Só título' }];
    const calls: string[] = [];
    const { s, player, station } = setup({
      metadata: async (url) => {
        calls.push(url);
        return answers.shift();
      },
    });
    player.togglePlayback();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual([station('sds-rs').streamUrl]);
    expect(s.live.status.value).toBe('Artista - Musica');
    await vi.advanceTimersByTimeAsync(METADATA_POLL_MS);
    expect(s.live.status.value).toBe('Artista - Musica'); // an empty line changes nothing
    await vi.advanceTimersByTimeAsync(METADATA_POLL_MS);
    expect(s.live.status.value).toBe('Só título');
    player.togglePlayback();
    await vi.advanceTimersByTimeAsync(METADATA_POLL_MS * 3);
    expect(calls).toHaveLength(3);
  });

  it('keeps the song on air and whether playback was paused or stopped, for the desktop media controls', async () => {
    const answers = [{ artist: 'Artista', title: 'Musica', raw: 'Artista - Musica' }, { artist: '', title: '', raw: 'Programa da Manhã' }];
    const { player } = setup({ metadata: async () => answers.shift() });
    const seen = () => [player.playback.value, player.song.value];
    player.togglePlayback();
    await vi.advanceTimersByTimeAsync(0);
    expect(seen()).toEqual(['playing', { artist: 'Artista', title: 'Musica' }]);
    await vi.advanceTimersByTimeAsync(METADATA_POLL_MS);
    expect(seen()).toEqual(['playing', { artist: '', title: 'Programa da Manhã' }]);
    player.togglePlayback();
    expect(seen()).toEqual(['paused', { artist: '', title: '' }]);
    player.stopPlayback();
    expect(player.playback.value).toBe('stopped');
    player.dispose();
  });

  it('a switch of station reads the new one once, and buffering neither reads nor touches the line', async () => {
    const calls: string[] = [];
    const { s, audio, player, station } = setup({
      metadata: async (url) => {
        calls.push(url);
        return { artist: 'Artista', title: url.slice(url.lastIndexOf('/') + 1), raw: '' };
      },
    });
    const lines: string[] = [];
    const off = effect(() => void lines.push(s.live.status.value));
    player.togglePlayback();
    await vi.advanceTimersByTimeAsync(0);
    player.selectStation(station('energia'));
    await vi.advanceTimersByTimeAsync(0);
    audio.fire('waiting');
    audio.fire('playing');
    await vi.advanceTimersByTimeAsync(0);
    off();
    expect(calls).toEqual([station('sds-rs').streamUrl, station('energia').streamUrl]);
    expect(lines.slice(1)).toEqual([LINES.resuming, LINES.live, 'Artista - sds-rs', LINES.live, 'Artista - energia']);
  });

  it('drops an answer that arrives after the station changed, and survives failed reads', async () => {
    let release: (v: unknown) => void = () => {};
    const { s, player, station } = setup({
      metadata: (url) =>
        url === station('sds-rs').streamUrl ? new Promise((r) => (release = r)) : Promise.reject(new Error('sem metadados')),
    });
    player.togglePlayback();
    await vi.advanceTimersByTimeAsync(0);
    player.selectStation(station('energia'));
    await vi.advanceTimersByTimeAsync(0);
    release({ artist: 'Velha', title: 'Estação' });
    await vi.advanceTimersByTimeAsync(0);
    expect(s.live.status.value).toBe(LINES.live);
  });
});

describe('metadataLine', () => {
  it.each([
    [{ artist: 'A', title: 'T', raw: 'r' }, 'A - T'],
    [{ artist: '', title: 'T', raw: 'r' }, 'T'],
    [{ artist: 'A', title: '', raw: 'A-' }, 'A-'],
    [{ artist: '', title: '', raw: '' }, ''],
    [{ artist: 3, title: null, raw: 'r' }, 'r'],
    [null, ''],
  ])('%j gives %j', (m, line) => {
    expect(metadataLine(m)).toBe(line);
  });
});

describe('stepTarget', () => {
  const e = (id: string) => ({ id }) as RadioEntry;
  const [a, b, c] = [e('a'), e('b'), e('c')];
  it.each([
    ['next wraps from the last to the first', [a, b, c], c, 'next', 'a'],
    ['previous wraps from the first to the last', [a, b, c], a, 'previous', 'c'],
    ['next from the middle', [a, b, c], b, 'next', 'c'],
    ['a current station filtered out goes to the first (next)', [b, c], a, 'next', 'b'],
    ['a current station filtered out goes to the first (previous)', [b, c], a, 'previous', 'b'],
    ['an empty visible list walks the catalogue', [], a, 'next', 'b'],
  ] as const)('%s', (_label, visible, current, dir, expected) => {
    expect(stepTarget(visible, [a, b, c], current, dir)?.id).toBe(expected);
  });
  it('does nothing with nothing to walk', () => {
    expect(stepTarget([], [], null, 'next')).toBeNull();
  });
});
