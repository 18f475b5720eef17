import { describe, expect, it } from 'vitest';
import { createAppState } from './appState';
import { startPersistence } from './persistence';
import { KEYS, MemoryStore } from '../state/storage';

const API = 'https://api.example';

function boot(seed: Record<string, string> = {}) {
  const store = new MemoryStore();
  for (const [k, v] of Object.entries(seed)) store.setItem(k, v);
  const writes: string[] = [];
  const setItem = store.setItem.bind(store);
  store.setItem = (k, v) => {
    writes.push(k);
    setItem(k, v);
  };
  const s = createAppState(store, 0, API);
  const stop = startPersistence(s, store);
  return { store, s, writes, stop };
}

describe('first start with empty storage', () => {
  it('holds the built-in list with SDS current, default settings, and writes five keys in order', () => {
    const { s, store, writes } = boot();
    expect(s.catalogue.value).toHaveLength(19);
    expect(s.currentStation.value?.name).toBe('Rádio SDS RS');
    expect(s.catalogue.value[0].logo).toBe('https://api.example/logos/serradosul.png');
    expect(writes).toEqual([KEYS.radios, KEYS.schedules, KEYS.topSongCovers, KEYS.selected, KEYS.settings]);
    expect(store.getItem(KEYS.selected)).toBe('sds-rs');
    expect(store.getItem(KEYS.schedules)).toBe('[]');
    expect(store.getItem(KEYS.topSongCovers)).toBe('{}');
    expect(store.getItem(KEYS.settings)).toBe('{"folder":"Downloads\\\\Ondalume","anonymousStatisticsEnabled":false,"analyticsNextAttemptAt":0}');
    expect(store.getItem(KEYS.topSongs)).toBeNull();
  });

  it('opens on the station list, sorted by name, unfiltered, at 72 %, not playing', () => {
    const { s } = boot();
    expect([s.view.value, s.sort.value, s.search.value, s.regionFilter.value, s.genreFilter.value]).toEqual(['radios', 'name', '', '', '']);
    expect([s.live.volume.value, s.live.playing.value, s.live.status.value]).toEqual([0.72, false, 'Ao vivo agora']);
  });
});

describe('stored values', () => {
  it('an empty stored catalogue stays empty and leaves no current station', () => {
    const { s, store } = boot({ [KEYS.radios]: '[]' });
    expect(s.catalogue.value).toEqual([]);
    expect(s.currentStation.value).toBeNull();
    expect(store.getItem(KEYS.radios)).toBe('[]');
  });

  it.each([['{"broken'], ['{"items":[]}'], ['"texto"']])('a damaged catalogue (%s) gives the built-in list, written back', (raw) => {
    const { s, store } = boot({ [KEYS.radios]: raw });
    expect(s.catalogue.value).toHaveLength(19);
    expect(JSON.parse(store.getItem(KEYS.radios) as string)).toHaveLength(19);
  });

  it('drops stored entries the page could not show', () => {
    const good = { id: 'a', name: 'A', streamUrl: 'http://a', city: '', state: '', category: '', logo: '', notes: '', favorite: false, source: 'site' };
    const { s } = boot({ [KEYS.radios]: JSON.stringify([null, 3, { id: 'b' }, good]) });
    expect(s.catalogue.value.map((e) => e.id)).toEqual(['a']);
  });

  it('a selected id that is no longer in the catalogue falls back to the first station', () => {
    const { s } = boot({ [KEYS.selected]: 'removida-no-sync' });
    expect(s.currentStation.value?.id).toBe('sds-rs');
  });

  it.each([
    ['{"folder":"D:\\\\Radio","anonymousStatisticsEnabled":"true"}', { folder: 'D:\\Radio', anonymousStatisticsEnabled: false, analyticsNextAttemptAt: 0 }],
    ['{"anonymousStatisticsEnabled":true,"analyticsNextAttemptAt":5}', { folder: 'Downloads\\Ondalume', anonymousStatisticsEnabled: true, analyticsNextAttemptAt: 5 }],
    ['[1]', { folder: 'Downloads\\Ondalume', anonymousStatisticsEnabled: false, analyticsNextAttemptAt: 0 }],
  ])('settings %s read as %j', (raw, expected) => {
    const { s } = boot({ [KEYS.settings]: raw });
    expect(s.settings.value).toEqual(expected);
  });

  it('writes a held ranking back, and each item again after it changes', () => {
    const { s, store, writes, stop } = boot({ [KEYS.topSongs]: '{"items":[],"fetchedAt":1}' });
    expect(writes.slice(0, 3)).toEqual([KEYS.radios, KEYS.schedules, KEYS.topSongs]);
    writes.length = 0;
    s.selectedId.value = 'energia';
    s.catalogue.value = s.catalogue.value.slice(0, 2);
    expect(writes).toEqual([KEYS.selected, KEYS.radios]);
    expect(store.getItem(KEYS.selected)).toBe('energia');
    stop();
    s.selectedId.value = 'mix-sp';
    expect(store.getItem(KEYS.selected)).toBe('energia');
  });

  it('counts favourites and enabled schedules for the sidebar badges', () => {
    const { s } = boot({ [KEYS.schedules]: JSON.stringify([{ id: 's1', enabled: true }, { id: 's2', enabled: false }, { id: 's3', enabled: true }]) });
    expect(s.favoriteCount.value).toBe(2);
    expect(s.enabledScheduleCount.value).toBe(2);
    s.catalogue.value = s.catalogue.value.map((e) => ({ ...e, favorite: false }));
    expect(s.favoriteCount.value).toBe(0);
  });
});

describe('the sorted list after the catalogue changes', () => {
  const entry = (id: string, name: string) => ({ id, name, streamUrl: `http://${id}`, city: '', state: '', category: '', logo: '', notes: '', favorite: false, source: 'site' });

  it('a favourite marked keeps the order and shows the marked entry; a renamed station is sorted again', () => {
    const { s } = boot({ [KEYS.radios]: JSON.stringify([entry('b', 'Bravo'), entry('a', 'Alfa'), entry('c', 'Charlie')]) });
    expect(s.visible.value.map((e) => e.name)).toEqual(['Alfa', 'Bravo', 'Charlie']);
    s.catalogue.value = s.catalogue.value.map((e) => (e.id === 'b' ? { ...e, favorite: true } : e));
    expect(s.visible.value.map((e) => [e.name, e.favorite])).toEqual([['Alfa', false], ['Bravo', true], ['Charlie', false]]);
    expect(s.visible.value[1]).toBe(s.catalogue.value[0]);
    s.catalogue.value = s.catalogue.value.map((e) => (e.id === 'a' ? { ...e, name: 'Zulu' } : e));
    expect(s.visible.value.map((e) => e.name)).toEqual(['Bravo', 'Charlie', 'Zulu']);
    s.sort.value = 'newest';
    s.catalogue.value = s.catalogue.value.map((e) => (e.id === 'c' ? { ...e, favorite: true } : e));
    expect(s.visible.value.map((e) => [e.name, e.favorite])).toEqual([['Bravo', true], ['Charlie', true], ['Zulu', false]]);
  });
});
