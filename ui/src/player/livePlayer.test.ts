import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAppState } from '../state/appState';
import { MemoryStore, KEYS } from '../state/storage';
import type { RadioEntry } from '../stations/types';
import { playerHooks } from './hooks';
import { LINES, LivePlayer, METADATA_POLL_MS, PLAYER_NOTICES, stepTarget, type LiveAudio } from './livePlayer';
import { metadataLine } from './metadata';

/** An audio element whose play requests the test settles. */
class FakeAudio implements LiveAudio {
  src = '';
  volume = 1;
  error: unknown = null;
  log: string[] = [];
  failNext = false;
  private listeners = new Map<string, () => void>();
  pause() {
    this.log.push('pause');
  }
  load() {
    this.log.push('load');
  }
  removeAttribute(name: string) {
    if (name === 'src') this.src = '';
  }
  play() {
    this.log.push(`play ${this.src}`);
    if (this.failNext) {
      this.failNext = false;
      return Promise.reject(new Error('NotSupportedError'));
    }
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

function setup(opts: { metadata?: (url: string) => Promise<unknown>; catalogue?: string } = {}) {
  const store = new MemoryStore();
  if (opts.catalogue) store.setItem(KEYS.radios, opts.catalogue);
  const s = createAppState(store, 0, 'https://api.example');
  const audio = new FakeAudio();
  const notices: string[] = [];
  const failures: unknown[] = [];
  const hooks = { ...playerHooks, countFailure: (_st: RadioEntry | null, e: unknown) => failures.push(e) };
  const player = new LivePlayer(s, { audio, hooks, notify: (t) => notices.push(t), readMetadata: opts.metadata });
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
  it('a stream that breaks while playing shows "Rádio indisponível" without a notice', async () => {
    const { s, audio, player, notices, failures } = setup();
    player.togglePlayback();
    await settle();
    audio.fire('waiting');
    expect(s.live.loading.value).toBe(true);
    audio.fire('playing');
    expect(s.live.loading.value).toBe(false);
    audio.fire('error');
    expect([s.live.playing.value, s.live.unavailable.value, s.live.status.value]).toEqual([false, true, LINES.unavailable]);
    expect(notices).toEqual([]);
    expect(failures).toHaveLength(1);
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
