import { describe, expect, it } from 'vitest';
import { builtinStations } from './builtin';
import { countLabel, filterStations, genreOptions, haystack, regionOptions, sortStations, stationFilter, visibleStations, type ListQuery } from './search';
import type { RadioEntry } from './types';

const st = (name: string, over: Partial<RadioEntry> = {}): RadioEntry => ({
  id: name,
  name,
  city: '',
  state: '',
  category: '',
  logo: '',
  streamUrl: `http://s.example/${encodeURIComponent(name)}`,
  notes: '',
  favorite: false,
  source: 'site',
  ...over,
});

const q = (over: Partial<ListQuery> = {}): ListQuery => ({ favoritesOnly: false, search: '', region: '', genre: '', sort: 'name', ...over });
const names = (list: RadioEntry[]) => list.map((e) => e.name);

describe('search', () => {
  const catalogue = builtinStations('https://api.example');
  it.each([
    ['são', ['Energia SP', 'Jovem Pan SP', 'Mix SP', 'TransAmerica SP']],
    ['  SÃO PAULO ', ['Energia SP', 'Jovem Pan SP', 'Mix SP', 'TransAmerica SP']],
    ['sao', []],
    ['regional', ['GVC RS', 'Rádio SDS RS', 'Vênus Venâncio Aires RS']],
    ['', names(visibleStations(catalogue, q()))],
  ])('%j finds %j', (search, expected) => {
    expect(names(visibleStations(catalogue, q({ search })))).toEqual(expected);
  });

  it('looks into region, dial label and genres but not notes or the stream address', () => {
    const e = st('X', { region: 'Sul', dialLabel: '94.3 FM', genres: ['Forró'], notes: 'segredo' });
    expect(haystack(e)).toContain('sul');
    expect(haystack(e)).toContain('94.3 fm');
    expect(haystack(e)).toContain('forró');
    expect(visibleStations([e], q({ search: 'segredo' }))).toEqual([]);
    expect(visibleStations([e], q({ search: 's.example' }))).toEqual([]);
  });

  it('filters by exact region and genre, and by favourites in the favourites view', () => {
    const list = [
      st('A', { region: 'Sul', genres: ['Pop'], favorite: true }),
      st('B', { region: 'Sul', genres: ['Rock'] }),
      st('C', { region: 'sul', genres: ['Pop'] }),
    ];
    expect(names(visibleStations(list, q({ region: 'Sul' })))).toEqual(['A', 'B']);
    expect(names(visibleStations(list, q({ genre: 'Pop' })))).toEqual(['A', 'C']);
    expect(names(visibleStations(list, q({ favoritesOnly: true })))).toEqual(['A']);
  });

  it('a filter that narrows from its last answer keeps what a fresh filter keeps, through typing, erasing and filter changes', () => {
    const list = sortStations(
      [
        st('Rádio Recife', { region: 'Nordeste', genres: ['Pop'], favorite: true }),
        st('Rádio Rio', { region: 'Sudeste', genres: ['Rock'] }),
        st('Rede Sul', { region: 'Sul', genres: ['Pop'] }),
        st('Recanto', { region: 'Nordeste', genres: ['Rock'], favorite: true }),
        st('Ondas', { region: 'Sul', genres: ['Pop'] }),
      ],
      'name',
    );
    const steps: Partial<ListQuery>[] = [
      { search: 'r' }, { search: 're' }, { search: 'rec' }, { search: 're' }, { search: 'rádio r' },
      { search: 'rádio r', region: 'Nordeste' }, { search: 'rádio re', region: 'Nordeste' }, { search: 'rádio re' },
      { search: 'e', favoritesOnly: true }, { search: 'ec', favoritesOnly: true }, { search: 'ec' }, { search: '' }, { search: 'o', genre: 'Pop' },
      { search: 'on', genre: 'Pop' }, { search: 'ond' },
    ];
    const remembering = stationFilter();
    for (const step of steps) {
      const query = q(step);
      expect(names(remembering(list, query)), JSON.stringify(step)).toEqual(names(filterStations(list, query)));
    }
    // a new list (a sync, a favourite) is searched afresh, not narrowed from the old one
    const grown = [...list, st('Ondina')];
    expect(names(remembering(grown, q({ search: 'ond' })))).toEqual(['Ondas', 'Ondina']);
  });
});

describe('sort orders', () => {
  it('name: Portuguese collation, case and accents ignored, digit runs as numbers', () => {
    const list = [st('102 Macapá AP'), st('98FM Curitiba PR'), st('Ébano'), st('eco'), st('Zeta'), st('abc')];
    expect(names(visibleStations(list, q()))).toEqual(['98FM Curitiba PR', '102 Macapá AP', 'abc', 'Ébano', 'eco', 'Zeta']);
  });

  it('frequency: plain numbers whatever the unit, missing last in name order', () => {
    const list = [
      st('Sem B'),
      st('AM', { frequency: 540, frequencyUnit: 'kHz' }),
      st('Sem A'),
      st('FM alta', { frequency: 107.9, frequencyUnit: 'MHz' }),
      st('FM baixa', { frequency: 88.1, frequencyUnit: 'MHz' }),
    ];
    expect(names(visibleStations(list, q({ sort: 'frequency' })))).toEqual(['FM baixa', 'FM alta', 'AM', 'Sem A', 'Sem B']);
  });

  it('newest: later first, equal dates by name, undated and unparsable after the dated', () => {
    const list = [
      st('Velha', { createdAt: '2025-01-01T00:00:00Z' }),
      st('Sem data B'),
      st('Nova Z', { createdAt: '2026-05-01T00:00:00Z' }),
      st('Quebrada', { createdAt: 'ontem' }),
      st('Nova A', { createdAt: '2026-05-01T00:00:00Z' }),
      st('Sem data A'),
    ];
    expect(names(visibleStations(list, q({ sort: 'newest' })))).toEqual([
      'Nova A',
      'Nova Z',
      'Velha',
      'Quebrada',
      'Sem data A',
      'Sem data B',
    ]);
  });

  it('does not reorder the catalogue it was given', () => {
    const list = [st('B'), st('A')];
    visibleStations(list, q());
    expect(names(list)).toEqual(['B', 'A']);
  });
});

describe('options and counts', () => {
  it('lists distinct non-empty regions and genres in collation order', () => {
    const list = [
      st('1', { region: 'Sul', genres: ['Sertanejo', 'pop'] }),
      st('2', { region: '', genres: ['Pop'] }),
      st('3', { region: 'Nordeste', genres: ['Sertanejo'] }),
      st('4'),
      st('5', { region: 'Centro-Oeste', genres: ['Forró'] }),
    ];
    expect(regionOptions(list)).toEqual(['Centro-Oeste', 'Nordeste', 'Sul']);
    expect(genreOptions(list)).toEqual(['Forró', 'pop', 'Pop', 'Sertanejo']);
  });

  it.each([
    [1, false, '1 estações'],
    [19, false, '19 estações'],
    [0, true, '0 favoritas'],
    [1, true, '1 favorita'],
    [2, true, '2 favoritas'],
  ])('%i with favourites %s reads %j', (n, fav, text) => {
    expect(countLabel(n, fav)).toBe(text);
  });
});

describe('sortStations', () => {
  it('gives the same order as the comparators for every sort order', async () => {
    const { COMPARATORS, sortStations } = await import('./search');
    const list = Array.from({ length: 60 }, (_, i) =>
      st(`${['Rádio', 'radio', 'Ábaco', 'Zé'][i % 4]} ${i % 13}`, {
        id: `s${i}`,
        frequency: i % 5 === 0 ? undefined : [88.1, 540, 107.9][i % 3],
        createdAt: i % 4 === 0 ? undefined : i % 7 === 0 ? 'quebrada' : `2026-0${(i % 3) + 1}-01T00:00:00Z`,
      }),
    );
    for (const order of ['name', 'newest', 'frequency'] as const) {
      expect(sortStations(list, order).map((e) => e.id)).toEqual(list.slice().sort(COMPARATORS[order]).map((e) => e.id));
    }
  });
});

describe('collationKey', () => {
  it('orders names exactly as the Portuguese collation does, for every pair of a varied sample', async () => {
    const { collationKey } = await import('./search');
    const collator = new Intl.Collator('pt-BR', { sensitivity: 'base', numeric: true });
    const parts = ['a', 'á', 'A', 'b', 'ç', 'c', 'Ê', 'z', ' ', '  ', '0', '01', '1', '9', '10', '007', '98', '102', '-', '&', 'ß'];
    // a fixed pseudo-random sample, so a failure can be replayed
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const names = Array.from({ length: 300 }, () => Array.from({ length: 1 + Math.floor(next() * 4) }, () => parts[Math.floor(next() * parts.length)]).join(''));
    const sign = (n: number) => Math.sign(n);
    const mismatches: string[] = [];
    for (const x of names) {
      for (const y of names) {
        const kx = collationKey(x);
        const ky = collationKey(y);
        if (kx === null || ky === null) continue;
        const plain = kx < ky ? -1 : kx > ky ? 1 : 0;
        if (plain !== sign(collator.compare(x, y))) mismatches.push(`${JSON.stringify(x)} vs ${JSON.stringify(y)}`);
      }
    }
    expect(mismatches.slice(0, 5)).toEqual([]);
    expect(names.filter((n) => collationKey(n) !== null).length).toBeGreaterThan(100);
  });

  it.each(['Rock & Pop', 'Straße', 'Rádio-Web', 'Rádio 98.1'])('leaves %j to the collator', async (name) => {
    const { collationKey } = await import('./search');
    expect(collationKey(name)).toBeNull();
  });
});
