import { describe, expect, it } from 'vitest';
import { createAppState } from '../app/appState';
import { KEYS, MemoryStore } from '../state/storage';
import { jobOnThePage, type JobStarter } from './directoryJob';
import type { RadioEntry } from './types';
import type { CatalogueStorage } from '../state/catalogueStorage';
import { startPersistence } from '../app/persistence';
import { SYNC_FAILED, syncDirectory } from './sync';

function response(status: number, body: string): Response {
  return new Response(body, { status, headers: { 'content-type': 'application/json' } });
}

function answer(status: number, body: string): typeof fetch {
  return (async () => response(status, body));
}

const PRODUCT = { directory: 'https://site.example/api/v1/radios', radiobrowser: '', radiobrowserServers: '' };

function setup() {
  const store = new MemoryStore();
  store.setItem(KEYS.radiosLastSync, '123');
  const s = createAppState(store, 0, 'https://api.example');
  const notices: [string, string][] = [];
  const deps = (f: typeof fetch) => ({ endpoints: PRODUCT, fetch: f, store, notify: (t: string, k: string) => notices.push([t, k]), now: () => 999 });
  return { s, store, notices, deps };
}

const items = JSON.stringify({
  items: [
    { id: 'a', name: 'A', streamUrl: 'https://a.example/live', playerEnabled: true },
    { id: 'rtmp', name: 'R', streamUrl: 'rtmp://r.example/live', playerEnabled: true },
    { id: 'off', name: 'O', streamUrl: 'https://o.example/live', playerEnabled: false },
  ],
});

describe('syncDirectory', () => {
  it.each([
    [false, 'Lista atualizada: 2 rádios do Ondalume.'],
    [true, '2 rádios sincronizadas automaticamente.'],
  ])('automatic %s: replaces the catalogue, stores the time and says %j', async (automatic, text) => {
    const { s, store, notices, deps } = setup();
    let url = '';
    await syncDirectory(s, deps((async (u: string) => {
      url = u;
      return response(200, items);
    }) as typeof fetch), automatic);
    expect(url).toBe('https://site.example/api/v1/radios');
    expect(s.catalogue.value.map((e) => e.id)).toEqual(['a']);
    expect(store.getItem(KEYS.radiosLastSync)).toBe('999');
    expect(notices).toEqual([[text, 'success']]);
    expect(s.syncing.value).toBe(false);
  });

  it.each([
    ['status 500', answer(500, items)],
    ['a body that is not JSON', answer(200, '<html>')],
    ['no items', answer(200, '{"radios":[]}')],
    ['a network failure', (async () => Promise.reject(new TypeError('Failed to fetch')))],
  ])('%s: warns and leaves the catalogue and the last-sync time alone', async (_label, f) => {
    const { s, store, notices, deps } = setup();
    const before = s.catalogue.value;
    await syncDirectory(s, deps(f));
    expect(s.catalogue.value).toBe(before);
    expect(store.getItem(KEYS.radiosLastSync)).toBe('123');
    expect(notices).toEqual([[SYNC_FAILED, 'warning']]);
    expect(s.syncing.value).toBe(false);
  });

  it('merges into the catalogue as it stands when the answer arrives', async () => {
    const { s, deps } = setup();
    let respond: (r: Response) => void = () => {};
    const pending = syncDirectory(s, deps((() => new Promise<Response>((r) => (respond = r)))));
    expect(s.syncing.value).toBe(true);
    // while the request is out the user adds a station
    s.catalogue.value = [...s.catalogue.value, { ...s.catalogue.value[0], id: 'local-5', source: 'local', streamUrl: 'http://l.example' }];
    respond(new Response(items, { status: 200 }));
    await pending;
    expect(s.catalogue.value.map((e) => e.id)).toEqual(['a', 'local-5']);
  });

  it('merges again when the catalogue changes during the merge, so a favourite marked meanwhile survives', async () => {
    const { s, deps } = setup();
    s.catalogue.value = [{ ...s.catalogue.value[0], id: 'a', favorite: false }];
    const seen: boolean[] = [];
    const startJob: JobStarter = async (endpoints, fetchFn) => {
      const job = await jobOnThePage(endpoints, fetchFn);
      return {
        ...job,
        async merge(current) {
          seen.push(current[0].favorite);
          const merged = await job.merge(current);
          // the first merge is still running when the user marks the station
          if (seen.length === 1) s.catalogue.value = [{ ...current[0], favorite: true }];
          return merged;
        },
      };
    };
    await syncDirectory(s, { ...deps(answer(200, items)), startJob });
    expect(seen).toEqual([false, true]);
    expect(s.catalogue.value.map((e) => [e.id, e.favorite])).toEqual([['a', true]]);
  });

  it('keeps only playable stations from a 50,000-item answer full of wrong types', async () => {
    const big = Array.from({ length: 50_000 }, (_, i) =>
      i % 5 === 0 ? null : { id: i % 7 === 0 ? i : `d${i}`, name: `<b>R${i}</b>`, streamUrl: i % 3 ? `http://s.example/${i}` : 42, playerEnabled: i % 2 },
    );
    const { s, notices, deps } = setup();
    await syncDirectory(s, deps(answer(200, JSON.stringify({ items: big }))));
    expect(notices[0][1]).toBe('success');
    expect(s.catalogue.value.length).toBeGreaterThan(0);
    expect(s.catalogue.value.every((e) => typeof e.id === 'string' && e.streamUrl.startsWith('http://'))).toBe(true);
  });
});

describe('a directory too large for the storage', () => {
  it('keeps the new list in memory but does not record the sync, so the next start tries again', async () => {
    const { startPersistence } = await import('../app/persistence');
    const store = new MemoryStore();
    const setItem = store.setItem.bind(store);
    store.setItem = (k, v) => {
      if (k === KEYS.radios && v.length > 20_000) throw new DOMException('quota', 'QuotaExceededError');
      setItem(k, v);
    };
    const s = createAppState(store, 0, 'https://api.example');
    const stop = startPersistence(s, store);
    const big = { items: Array.from({ length: 500 }, (_, i) => ({ id: `d${i}`, name: `R${i}`, streamUrl: `http://s.example/${i}`, playerEnabled: true })) };
    const notices: string[] = [];
    await syncDirectory(s, { endpoints: PRODUCT, fetch: answer(200, JSON.stringify(big)), store, notify: (t) => notices.push(t) });
    expect(s.catalogue.value).toHaveLength(500);
    expect(store.getItem(KEYS.radiosLastSync)).toBeNull();
    expect(notices).toEqual(['Lista atualizada: 500 rádios do Ondalume.']);
    stop();
  });
});

describe('a sync whose job stores the new catalogue itself (the worker, where IndexedDB is)', () => {
  function storageWithElsewhere(storedByJob: boolean) {
    const writes: string[] = [];
    let last = Promise.resolve(true);
    const storage: CatalogueStorage = {
      text: null,
      write(text) {
        writes.push(text);
      },
      saved: () => last,
      writtenElsewhere(write, fallback) {
        last = last.then(write).then((stored) => {
          if (!stored) writes.push(fallback());
          return true;
        });
      },
    };
    const events: string[] = [];
    const startJob: JobStarter = async (endpoints, fetchFn) => {
      const job = await jobOnThePage(endpoints, fetchFn);
      return {
        ...job,
        store: async () => {
          events.push('store');
          return storedByJob;
        },
        close: () => events.push('close'),
      };
    };
    return { storage, writes, events, startJob };
  }

  it.each([
    [true, []],
    [false, ['a']],
  ])('stored by the job %s: the page writes %j itself, and the job ends after its store', async (storedByJob, written) => {
    const { storage, writes, events, startJob } = storageWithElsewhere(storedByJob);
    const store = new MemoryStore();
    const s = createAppState(store, 0, 'https://api.example', storage);
    const stop = startPersistence(s, store);
    writes.length = 0; // the start's own write
    await syncDirectory(s, { endpoints: PRODUCT, fetch: answer(200, items), store, notify: () => {}, startJob });
    await s.catalogueStorage.saved();
    expect(s.catalogue.value.map((e) => e.id)).toEqual(['a']);
    expect(writes.map((text) => (JSON.parse(text) as RadioEntry[]).map((e) => e.id)).flat()).toEqual(written);
    expect(events).toEqual(['store', 'close']);
    expect(store.getItem(KEYS.radiosLastSync)).not.toBeNull();
    // a change after the sync is the page's to store again
    s.catalogue.value = [{ ...s.catalogue.value[0], favorite: true }];
    expect(JSON.parse(writes[writes.length - 1])).toEqual(s.catalogue.value);
    stop();
  });
});
