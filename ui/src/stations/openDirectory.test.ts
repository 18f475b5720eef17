/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { regionOf, stateCode } from './brazil';
import { builtinStations } from './builtin';
import { matchBuiltins } from './builtinMatch';
import { mergeDirectory } from './directory';
import { dialFrequency } from './frequency';
import { openDirectoryItems, type OpenDirectoryItem } from './openDirectory';

// A recorded-style answer of Radio Browser for Brazil, shared with the end-to-end tests.
const FIXTURE = new URL('../../../tests/e2e/fixtures/radio-browser-br.json', import.meta.url);
const answer = <unknown[]>JSON.parse(readFileSync(FIXTURE, 'utf8').replaceAll('{{stream}}', 'http://127.0.0.1:9').replaceAll('{{origin}}', 'http://127.0.0.1:8'));
const items = openDirectoryItems(answer);
const byName = (name: string) => items.find((i) => i.name === name);

describe('Radio Browser stations as directory items', () => {
  it('keeps the playable stations once each and drops the rest', () => {
    expect(items.map((i) => i.name)).not.toEqual(
      expect.arrayContaining([
        'Rádio Fora do Ar', // lastcheckok 0
        'Rádio Maliciosa', // javascript: address
        'Rádio Arquivo', // file: resolved address
        'Jovem Pan FM São Paulo (cópia)', // its uuid was listed before
        'Web Rádio Espaços', // blank inside the address
      ]),
    );
    expect(items.some((i) => i.name.startsWith('Rádio Nome Enorme'))).toBe(false);
    expect(items.some((i) => i.name === '')).toBe(false);
    expect(items).toHaveLength(29);
    expect(new Set(items.map((i) => i.id)).size).toBe(items.length);
    expect(items.every((i) => i.id.startsWith('rb-') && /^https?:\/\//i.test(i.streamUrl) && i.country === 'Brasil')).toBe(true);
  });

  it.each<[string, Partial<OpenDirectoryItem>]>([
    ['Rádio Atlântida 94.3 FM Porto Alegre', { state: 'RS', region: 'Sul', genres: ['pop', 'rock', 'hits', 'Atlântida'], broadcastType: 'FM', frequency: 94.3, frequencyUnit: 'MHz', dialLabel: '94.3 FM', latitude: -30.0346, longitude: -51.2177, websiteUrl: 'https://www.atlantida.example/', logoUrl: 'http://127.0.0.1:8/logos/atlantida.png' }],
    ['Rádio Energia 97 FM', { state: 'SP', region: 'Sudeste', genres: ['dance', 'eletrônica', 'electronic'], frequency: 97, dialLabel: '97.0 FM' }],
    ['Transamérica Pop 100.1 SP', { streamUrl: 'https://hls.transamerica.example/pop/playlist.m3u8', frequency: undefined }],
    ['Mix FM São Paulo', { state: 'SP', frequency: 106.3, dialLabel: '106.3 FM' }],
    // a playlist without a resolved address: the player resolves it when it plays
    ['Rádio Lista PLS', { streamUrl: 'http://stream.lista.example/listen.pls' }],
    ['BH FM 102,1', { state: 'MG', region: 'Sudeste', frequency: 102.1 }],
    ['Rádio Mania 91,1 FM', { genres: ['pagode', 'samba'], frequency: 91.1 }],
    ['Hunter.FM - Sertanejo', { state: '', region: '', frequency: undefined }],
    ['Educadora FM 91,7 Campinas', { frequency: 91.7, latitude: undefined, longitude: undefined }],
    ['Rádio Vênus AM 1.100', { broadcastType: 'AM', frequency: 1100, frequencyUnit: 'kHz', dialLabel: '1100 AM', region: 'Sul' }],
    ['Super Rádio Tupi AM 1280', { state: 'RJ', frequency: 1280 }],
    ['FM 120.5 Rádio Futuro', { frequency: undefined, dialLabel: undefined }],
    ['Rádio 2000 FM', { frequency: undefined }],
    ['Rádio Lisboa Brasil', { latitude: undefined, longitude: undefined }],
    ['Rádio Lista Resolvida', { streamUrl: 'http://stream.lista2.example:8010/live', state: 'GO', region: 'Centro-Oeste' }],
    ['Rádio Caps', { streamUrl: 'HTTPS://stream.caps.example/live', websiteUrl: undefined, logoUrl: '' }],
    ['Rádio Pernambucana 99.1 FM', { state: 'PE', region: 'Nordeste', latitude: undefined }],
    ['Rádio Sem Estado', { state: 'SE', region: 'Nordeste' }],
  ])('%s', (name, expected) => {
    const item = byName(name);
    for (const [key, value] of Object.entries(expected)) {
      if (value === undefined) expect(item).not.toHaveProperty(key);
      else expect(item).toHaveProperty(key, value);
    }
  });

  it('takes at most five short genres from huge tags', () => {
    expect(byName('Rádio Etiquetas Enormes')?.genres).toEqual(['Tecnobrega', 'Brega', 'Calypso', 'Forró', 'Arrocha']);
  });

  it('refuses an answer that is not a list', () => {
    for (const bad of [{ items: [] }, 'texto', null, 7]) expect(() => openDirectoryItems(bad)).toThrow();
  });
});

describe('state names', () => {
  it.each([
    ['São Paulo', 'SP'], ['sao paulo', 'SP'], ['SP', 'SP'], ['sp', 'SP'], ['Rio Grande do Sul', 'RS'], ['pernambuco', 'PE'],
    ['  Espírito   Santo ', 'ES'], ['Estado do Paraná', 'PR'], ['State of Amazonas', 'AM'], ['Mato Grosso do Sul', 'MS'], ['Mato Grosso', 'MT'],
    ['Gotham', undefined], ['', undefined], [7, undefined], ['Rio', undefined],
  ])('%j gives %s', (text, uf) => {
    expect(stateCode(text)).toBe(uf);
  });

  it('gives each state its macro-region', () => {
    expect(['AM', 'BA', 'GO', 'RJ', 'SC'].map(regionOf)).toEqual(['Norte', 'Nordeste', 'Centro-Oeste', 'Sudeste', 'Sul']);
  });
});

describe('frequencies written in names and tags', () => {
  it.each<[string, number | undefined, string | undefined]>([
    ['FM 98.3', 98.3, 'FM'], ['98,3 FM', 98.3, 'FM'], ['98.3FM', 98.3, 'FM'], ['fm87.5', 87.5, 'FM'], ['Rádio 108 FM', 108, 'FM'],
    ['AM 1100', 1100, 'AM'], ['1100 AM', 1100, 'AM'], ['AM 1.100', 1100, 'AM'], ['Rádio AM 530', 530, 'AM'],
    ['FM 108.1', undefined, undefined], ['FM 87.4', undefined, undefined], ['AM 1710.5', undefined, undefined], ['AM 5000', undefined, undefined],
    ['Rádio 2000 FM', undefined, undefined], ['FMX 98.3', undefined, undefined], ['98.3 FMusic', undefined, undefined], ['Rádio Sem Frequência', undefined, undefined],
    ['FM 120 e depois 99,9 FM', 99.9, 'FM'], ['AM 9999 FM 98.55', 98.55, 'FM'],
  ])('%j gives %s', (text, frequency, type) => {
    const dial = dialFrequency([text]);
    expect(dial?.frequency).toBe(frequency);
    expect(dial?.broadcastType).toBe(type);
  });

  it('reads the tags only when the name has no frequency', () => {
    expect(dialFrequency(['Rádio 95 FM', 'fm 100.1'])?.frequency).toBe(95);
    expect(dialFrequency(['Rádio Sem', 'fm 100.1'])?.frequency).toBe(100.1);
  });
});

describe('built-in stations found in the open directory', () => {
  const builtin = builtinStations('');
  const adopted = matchBuiltins(builtin, items);
  const matched = new Map([...adopted].map(([itemId, entry]) => [entry.id, items.find((i) => i.id === itemId)?.name]));

  it('matches on the name words and the state, preferring the name with the city', () => {
    expect(Object.fromEntries(matched)).toEqual({
      'hunter-sertanejo': 'Hunter.FM - Sertanejo',
      atlantida: 'Rádio Atlântida 94.3 FM Porto Alegre',
      energia: 'Rádio Energia 97 FM',
      'clube-df': 'Rádio Clube FM 105,5 Brasília',
      'jovem-pan-sp': 'Jovem Pan FM São Paulo 100.9',
      transamerica: 'Transamérica Pop 100.1 SP',
      '102-macapa': '102 FM Macapá',
      'cidade-floripa': 'Rádio Cidade Floripa',
      '98-curitiba': '98 FM Curitiba',
      'venus-rs': 'Rádio Vênus AM 1.100',
      'mix-sp': 'Mix FM São Paulo',
      'maisnova-caxias': 'Rádio Mais Nova 98.1 Caxias',
      'educadora-campinas': 'Educadora FM 91,7 Campinas',
      'bh-fm': 'BH FM 102,1',
      'mania-rj': 'Rádio Mania 91,1 FM',
      'lideranca-fortaleza': 'Liderança FM Fortaleza',
    });
  });

  it('keeps the favourite marks and notes on the matched stations; the unmatched built-ins go', () => {
    const current = builtin.map((e) => (e.id === 'energia' ? { ...e, favorite: true, notes: 'de manhã' } : e));
    const merged = mergeDirectory(current, items, matchBuiltins(current, items));
    expect(merged).toHaveLength(items.length);
    expect(merged.filter((e) => e.favorite).map((e) => e.name).sort()).toEqual(['Hunter.FM - Sertanejo', 'Rádio Energia 97 FM']);
    expect(merged.find((e) => e.name === 'Rádio Energia 97 FM')).toMatchObject({ notes: 'de manhã', category: 'dance · eletrônica · electronic' });
  });

  it('matches nothing once the built-in stations have left the catalogue', () => {
    const synced = mergeDirectory(builtin, items, adopted);
    expect(matchBuiltins(synced, items).size).toBe(0);
  });
});
