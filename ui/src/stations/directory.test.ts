import { describe, expect, it } from 'vitest';
import { builtinStations } from './builtin';
import {
  countEnabled,
  directoryItems,
  isNewStation,
  mergeDirectory,
  normalizeWebsiteUrl,
  syncDue,
  validDateText,
} from './directory';
import type { RadioEntry } from './types';

const local = (over: Partial<RadioEntry> = {}): RadioEntry => ({
  id: 'local-1',
  name: 'Minha Rádio',
  city: '',
  state: '',
  category: '',
  logo: '',
  streamUrl: 'http://minha.example/stream',
  notes: 'nota minha',
  favorite: true,
  source: 'local',
  ...over,
});

const item = (over: Record<string, unknown> = {}) => ({
  id: 'dir-1',
  name: 'Rádio Diretório',
  streamUrl: 'https://dir.example/live.mp3',
  playerEnabled: true,
  ...over,
});

describe('mergeDirectory', () => {
  const builtin = builtinStations('https://api.example');

  it('replaces built-in stations, but a favourite moves to the directory station with the same stream', () => {
    const sds = { ...builtin[0], streamUrl: 'https://dir.example/sds' };
    const merged = mergeDirectory([sds, ...builtin.slice(1)], [item({ id: 'dir-sds', streamUrl: sds.streamUrl, genres: ['Gaúcha', ' ', 7, ' Pop '] })]);
    expect(merged).toHaveLength(1);
    expect(merged[0]).toMatchObject({ id: 'dir-sds', favorite: true, category: 'Gaúcha · Pop', genres: ['Gaúcha', 'Pop'], source: 'site' });
  });

  it('prefers the entry with the same id over the one with the same stream address', () => {
    const byId = local({ id: 'dir-1', streamUrl: 'http://old.example', notes: 'por id', favorite: false, source: 'site' });
    const byStream = local({ id: 'other', streamUrl: 'https://dir.example/live.mp3', notes: 'por stream', source: 'site' });
    const [entry] = mergeDirectory([byStream, byId], [item()]);
    expect(entry.notes).toBe('por id');
    expect(entry.favorite).toBe(false);
  });

  it('an id listed twice gives one station, from its first playable item', () => {
    const merged = mergeDirectory(builtin, [
      item({ id: 'd', name: 'Desligada', playerEnabled: false }),
      item({ id: 'd', name: 'Primeira' }),
      item({ id: 'e', streamUrl: 'http://e.example' }),
      item({ id: 'd', name: 'Repetida', streamUrl: 'http://outra.example' }),
    ]);
    expect(merged.map((e) => [e.id, e.name])).toEqual([['d', 'Primeira'], ['e', 'Rádio Diretório']]);
  });

  it('keeps local stations after the directory ones; a directory item with the same id takes them over', () => {
    const a = local({ id: 'local-a' });
    const b = local({ id: 'local-b', notes: 'b', favorite: true });
    const merged = mergeDirectory([a, builtin[2], b], [item({ id: 'local-b' }), item({ id: 'x', streamUrl: 'http://x.example' })]);
    expect(merged.map((e) => e.id)).toEqual(['local-b', 'x', 'local-a']);
    expect(merged[0]).toMatchObject({ source: 'site', notes: 'b', favorite: true });
  });

  it('skips items that cannot be played and reads wrong-typed fields as absent', () => {
    const items: unknown[] = [
      null,
      'texto',
      [1, 2],
      item({ id: 'off', playerEnabled: false }),
      item({ id: 'zero', playerEnabled: 0 }),
      item({ id: 'missing', playerEnabled: undefined }),
      item({ id: 'rtmp', streamUrl: 'rtmp://dir.example/live' }),
      item({ id: 'noname', name: '' }),
      item({ id: 42 }),
      item({ id: 'caps', streamUrl: 'HTTPS://dir.example/caps', playerEnabled: 'sim' }),
      item({
        id: 'typed',
        city: ' Porto Alegre ',
        state: 5,
        region: ['Sul'],
        frequency: '94.3',
        latitude: 91,
        longitude: -51.2,
        websiteUrl: 'javascript:alert(1)',
        createdAt: 'ontem',
        logoUrl: { src: 'x' },
        broadcastType: ' FM ',
      }),
    ];
    const merged = mergeDirectory([], items);
    expect(merged.map((e) => e.id)).toEqual(['caps', 'typed']);
    expect(merged[1]).toEqual({
      id: 'typed',
      name: 'Rádio Diretório',
      city: 'Porto Alegre',
      state: '',
      category: 'Ondalume',
      region: '',
      genres: [],
      broadcastType: 'FM',
      longitude: -51.2,
      logo: '',
      streamUrl: 'https://dir.example/live.mp3',
      notes: '',
      favorite: false,
      source: 'site',
    });
    // counted before the other checks: "caps", the rtmp, the nameless, the numeric id, "typed"
    expect(countEnabled(items)).toBe(5);
  });

  it('falls back to the previous category, country and dates when the directory gives none', () => {
    const prev = local({ id: 'dir-1', category: 'Rock', country: 'BR', createdAt: '2026-01-01T00:00:00Z', source: 'site' });
    const [entry] = mergeDirectory([prev], [item({ genres: 'Rock', createdAt: '', updatedAt: 'nunca' })]);
    expect(entry).toMatchObject({ category: 'Rock', country: 'BR', createdAt: '2026-01-01T00:00:00Z' });
    expect('updatedAt' in entry).toBe(false);
  });

  it('trims blanks of any kind at the ends of texts and genres, keeping a clean genre list as it came', () => {
    const clean = ['Pop', 'MPB'];
    const [spaced, kept] = mergeDirectory(
      [],
      [
        item({ city: '\u00a0São Paulo\u2003', region: '\tSudeste\n', genres: ['Pop\u00a0', '\u3000', 'Forró'], dialLabel: 'FM 94,3 ' }),
        item({ id: 'dir-2', city: 'Goiânia', genres: clean }),
      ],
    );
    expect(spaced).toMatchObject({ city: 'São Paulo', region: 'Sudeste', genres: ['Pop', 'Forró'], category: 'Pop · Forró', dialLabel: 'FM 94,3' });
    expect(kept).toMatchObject({ city: 'Goiânia', genres: clean, category: 'Pop · MPB' });
  });

  it('keeps a name with markup as plain text', () => {
    const [entry] = mergeDirectory([], [item({ name: '<img src=x onerror=alert(1)>' })]);
    expect(entry.name).toBe('<img src=x onerror=alert(1)>');
  });
});

describe('directoryItems', () => {
  it.each([[null], [[]], [{}], [{ items: {} }], [{ items: 'x' }]])('refuses %j', (body) => {
    expect(() => directoryItems(body)).toThrow();
  });
  it('returns the items array', () => {
    expect(directoryItems({ items: [1], total: 1 })).toEqual([1]);
  });
});

describe('normalizeWebsiteUrl', () => {
  it.each([
    ['  https://radio.example/  ', 'https://radio.example/'],
    ['HTTP://Radio.example', 'HTTP://Radio.example'],
    ['https://', undefined],
    ['https://radio example', undefined],
    ['https://radio.example/\u00a0ao vivo', undefined],
    ['\u00a0https://radio.example/\u2003', 'https://radio.example/'],
    ['ftp://radio.example', undefined],
    ['javascript:alert(1)', undefined],
    ['radio.example', undefined],
    [42, undefined],
    [null, undefined],
  ])('%j gives %j', (input, expected) => {
    expect(normalizeWebsiteUrl(input)).toBe(expected);
  });
});

describe('validDateText', () => {
  it.each([
    ['2026-03-01T12:00:00Z', '2026-03-01T12:00:00Z'],
    ['2026-12-31T23:59:59.999Z', '2026-12-31T23:59:59.999Z'],
    ['2026-03-01T12:00:00+03:00', '2026-03-01T12:00:00+03:00'],
    ['2026-13-01T12:00:00Z', undefined],
    ['2026-03-01T24:61:00Z', undefined],
    [' 2026-03-01 ', ' 2026-03-01 '],
    ['', undefined],
    ['   ', undefined],
    ['amanhã', undefined],
    [1700000000000, undefined],
  ])('%j gives %j', (input, expected) => {
    expect(validDateText(input)).toBe(expected);
  });
});

describe('isNewStation', () => {
  const now = Date.parse('2026-06-10T12:00:00Z');
  const minute = 60_000;
  const week = 7 * 24 * 60 * minute;
  it.each([
    ['created now', now, true],
    ['one minute short of 7 days', now - week + minute, true],
    ['exactly 7 days before', now - week, false],
    ['one minute in the future', now + minute, false],
  ])('%s', (_label, created, expected) => {
    expect(isNewStation({ createdAt: new Date(created).toISOString() }, now)).toBe(expected);
  });
  it.each([undefined, 'não é data'])('an undated or unparsable station (%j) is never new', (createdAt) => {
    expect(isNewStation({ createdAt }, now)).toBe(false);
  });
});

describe('syncDue', () => {
  const now = 1_800_000_000_000;
  it.each([
    [null, true],
    ['', true],
    ['lixo', true],
    ['0', true],
    ['-5', true],
    [String(now + 3_600_000), true],
    [String(now - 86_400_000), true],
    [String(now - 86_399_000), false],
    [String(now - 60_000), false],
  ])('last sync %j: due %s', (stored, expected) => {
    expect(syncDue(stored, now)).toBe(expected);
  });
});
