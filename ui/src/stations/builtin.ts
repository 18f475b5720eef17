import type { RadioEntry } from './types';

// The stations a first start shows before the directory answers. Their stream addresses are a
// build setting: the publisher points them at the real streams when packaging.
export const BUILTIN_STREAM_BASE = 'https://streams.ondalume.com.br';

type Row = [id: string, name: string, city: string, state: string, category: string, logo: string, favorite: boolean];

const ROWS: Row[] = [
  ['sds-rs', 'Rádio SDS RS', 'Caxias do Sul', 'RS', 'Regional', 'serradosul.png', true],
  ['hunter-sertanejo', 'Hunter FM Sertanejo', 'Online', 'BR', 'Sertanejo', 'hunterfmsertanejo.jpg', true],
  ['atlantida', 'Atlântida FM POA', 'Porto Alegre', 'RS', 'Pop', 'atl.png', false],
  ['energia', 'Energia SP', 'São Paulo', 'SP', 'Jovem', 'energia.png', false],
  ['radio-dez', 'Rádio DEZ', 'Online', 'BR', 'Popular', 'dez.png', false],
  ['clube-df', 'Clube DF', 'Brasília', 'DF', 'Popular', 'clubedf.png', false],
  ['jovem-pan-sp', 'Jovem Pan SP', 'São Paulo', 'SP', 'Notícias', 'jovempansp.png', false],
  ['gvc-rs', 'GVC RS', 'Gramado', 'RS', 'Regional', 'gvcrs.png', false],
  ['transamerica', 'TransAmerica SP', 'São Paulo', 'SP', 'Pop', 'transamericasp.png', false],
  ['102-macapa', '102 Macapá AP', 'Macapá', 'AP', 'Popular', 'macapa.png', false],
  ['cidade-floripa', 'Cidade Floripa SC', 'Florianópolis', 'SC', 'Popular', 'cidadeflo.png', false],
  ['98-curitiba', '98FM Curitiba PR', 'Curitiba', 'PR', 'Popular', '98cu.png', false],
  ['venus-rs', 'Vênus Venâncio Aires RS', 'Venâncio Aires', 'RS', 'Regional', 'venusrs.png', false],
  ['mix-sp', 'Mix SP', 'São Paulo', 'SP', 'Pop', 'mixsp.png', false],
  ['maisnova-caxias', 'Maisnova Caxias', 'Caxias do Sul', 'RS', 'Popular', 'maisnovacx.png', false],
  ['educadora-campinas', 'Educadora FM Campinas', 'Campinas', 'SP', 'Popular', 'educadorafmcampinas917.png', false],
  ['bh-fm', 'BH FM', 'Belo Horizonte', 'MG', 'Popular', 'bh.png', false],
  ['mania-rj', 'Mania RJ', 'Rio de Janeiro', 'RJ', 'Pagode', 'mania.png', false],
  ['lideranca-fortaleza', 'Liderança Fortaleza', 'Fortaleza', 'CE', 'Popular', 'liderancafortalezace.png', false],
];

/** The built-in list; logos come from the product's logo service on `apiBase`. */
export function builtinStations(apiBase: string, streamBase = BUILTIN_STREAM_BASE): RadioEntry[] {
  const api = apiBase.replace(/\/+$/, '');
  return ROWS.map(([id, name, city, state, category, logo, favorite]) => ({
    id,
    name,
    city,
    state,
    category,
    logo: `${api}/logos/${logo}`,
    streamUrl: `${streamBase}/${id}`,
    notes: '',
    favorite,
    source: 'site',
  }));
}
