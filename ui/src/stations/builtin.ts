import type { RadioEntry } from './types';

// The stations a first start shows before the directory answers. They carry no stream address
// of their own: the first sync with the open directory finds each one there by its name and
// state (see builtinMatch.ts) and the directory's station, with its real stream and logo, takes
// its place, favourite mark included. Until then pressing play fails honestly.

// `words`: what the station's name in the open directory must hold, accents and case aside:
// every blank-separated group, each group one of its "|" alternatives; a word may be written
// apart there ("jovempan" also finds "Jovem Pan").
type Row = [id: string, name: string, city: string, state: string, category: string, logo: string, favorite: boolean, words: string];

const ROWS: Row[] = [
  ['sds-rs', 'Rádio SDS RS', 'Caxias do Sul', 'RS', 'Regional', 'serradosul.png', true, 'sds'],
  ['hunter-sertanejo', 'Hunter FM Sertanejo', 'Online', 'BR', 'Sertanejo', 'hunterfmsertanejo.jpg', true, 'hunter sertanejo'],
  ['atlantida', 'Atlântida FM POA', 'Porto Alegre', 'RS', 'Pop', 'atl.png', false, 'atlantida'],
  ['energia', 'Energia SP', 'São Paulo', 'SP', 'Jovem', 'energia.png', false, 'energia'],
  ['radio-dez', 'Rádio DEZ', 'Online', 'BR', 'Popular', 'dez.png', false, 'dez'],
  ['clube-df', 'Clube DF', 'Brasília', 'DF', 'Popular', 'clubedf.png', false, 'clube'],
  ['jovem-pan-sp', 'Jovem Pan SP', 'São Paulo', 'SP', 'Notícias', 'jovempansp.png', false, 'jovempan'],
  ['gvc-rs', 'GVC RS', 'Gramado', 'RS', 'Regional', 'gvcrs.png', false, 'gvc'],
  ['transamerica', 'TransAmerica SP', 'São Paulo', 'SP', 'Pop', 'transamericasp.png', false, 'transamerica'],
  ['102-macapa', '102 Macapá AP', 'Macapá', 'AP', 'Popular', 'macapa.png', false, '102'],
  ['cidade-floripa', 'Cidade Floripa SC', 'Florianópolis', 'SC', 'Popular', 'cidadeflo.png', false, 'cidade floripa|florianopolis'],
  ['98-curitiba', '98FM Curitiba PR', 'Curitiba', 'PR', 'Popular', '98cu.png', false, '98'],
  ['venus-rs', 'Vênus Venâncio Aires RS', 'Venâncio Aires', 'RS', 'Regional', 'venusrs.png', false, 'venus'],
  ['mix-sp', 'Mix SP', 'São Paulo', 'SP', 'Pop', 'mixsp.png', false, 'mix'],
  ['maisnova-caxias', 'Maisnova Caxias', 'Caxias do Sul', 'RS', 'Popular', 'maisnovacx.png', false, 'maisnova'],
  ['educadora-campinas', 'Educadora FM Campinas', 'Campinas', 'SP', 'Popular', 'educadorafmcampinas917.png', false, 'educadora campinas'],
  ['bh-fm', 'BH FM', 'Belo Horizonte', 'MG', 'Popular', 'bh.png', false, 'bh'],
  ['mania-rj', 'Mania RJ', 'Rio de Janeiro', 'RJ', 'Pagode', 'mania.png', false, 'mania'],
  ['lideranca-fortaleza', 'Liderança Fortaleza', 'Fortaleza', 'CE', 'Popular', 'liderancafortalezace.png', false, 'lideranca'],
];

export const BUILTIN_IDS: ReadonlySet<string> = new Set(ROWS.map(([id]) => id));

/** Per built-in id, the word groups its directory station's name must hold. */
export const BUILTIN_WORDS: ReadonlyMap<string, string[][]> = new Map(
  ROWS.map(([id, , , , , , , words]) => [id, words.split(' ').map((group) => group.split('|'))]),
);

/**
 * The built-in list. Logos come from the product's logo service when one is configured
 * (`apiBase`); without it a card shows its radio icon until the directory brings a favicon.
 */
export function builtinStations(apiBase: string): RadioEntry[] {
  const api = apiBase.replace(/\/+$/, '');
  return ROWS.map(([id, name, city, state, category, logo, favorite]) => ({
    id,
    name,
    city,
    state,
    category,
    logo: api === '' ? '' : `${api}/logos/${logo}`,
    streamUrl: '',
    notes: '',
    favorite,
    source: 'site',
  }));
}
