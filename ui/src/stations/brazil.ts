// Brazil's states and where the country lies, for reading the open directory's free text.

export type Region = 'Norte' | 'Nordeste' | 'Centro-Oeste' | 'Sudeste' | 'Sul';

type StateRow = [uf: string, name: string, region: Region];

const STATES: StateRow[] = [
  ['AC', 'Acre', 'Norte'],
  ['AL', 'Alagoas', 'Nordeste'],
  ['AP', 'Amapá', 'Norte'],
  ['AM', 'Amazonas', 'Norte'],
  ['BA', 'Bahia', 'Nordeste'],
  ['CE', 'Ceará', 'Nordeste'],
  ['DF', 'Distrito Federal', 'Centro-Oeste'],
  ['ES', 'Espírito Santo', 'Sudeste'],
  ['GO', 'Goiás', 'Centro-Oeste'],
  ['MA', 'Maranhão', 'Nordeste'],
  ['MT', 'Mato Grosso', 'Centro-Oeste'],
  ['MS', 'Mato Grosso do Sul', 'Centro-Oeste'],
  ['MG', 'Minas Gerais', 'Sudeste'],
  ['PA', 'Pará', 'Norte'],
  ['PB', 'Paraíba', 'Nordeste'],
  ['PR', 'Paraná', 'Sul'],
  ['PE', 'Pernambuco', 'Nordeste'],
  ['PI', 'Piauí', 'Nordeste'],
  ['RJ', 'Rio de Janeiro', 'Sudeste'],
  ['RN', 'Rio Grande do Norte', 'Nordeste'],
  ['RS', 'Rio Grande do Sul', 'Sul'],
  ['RO', 'Rondônia', 'Norte'],
  ['RR', 'Roraima', 'Norte'],
  ['SC', 'Santa Catarina', 'Sul'],
  ['SP', 'São Paulo', 'Sudeste'],
  ['SE', 'Sergipe', 'Nordeste'],
  ['TO', 'Tocantins', 'Norte'],
];

// Portuguese letters without their accents; a table, as decomposing every name of a large
// directory costs more than the rest of its reading.
const PLAIN: Record<string, string> = {};
for (const [accented, plain] of [['àáâãäå', 'a'], ['ç', 'c'], ['èéêë', 'e'], ['ìíîï', 'i'], ['ñ', 'n'], ['òóôõö', 'o'], ['ùúûü', 'u'], ['ýÿ', 'y']]) {
  for (const c of accented) PLAIN[c] = plain;
}

/** Lower case, without accents, every run of other characters one blank: "São  Paulo!" → "sao paulo". */
export function fold(text: string): string {
  let lower = text.toLowerCase().replace(/[à-ÿ]/g, (c) => PLAIN[c] ?? c);
  // rarer letters (other alphabets' accents) take the slow road
  // eslint-disable-next-line no-control-regex -- the test is for any letter beyond ASCII
  if (/[^\x00-\x7f]/.test(lower)) lower = lower.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
  return lower.replace(/[^a-z0-9]+/g, ' ').trim();
}

const REGION_OF = new Map(STATES.map(([uf, , region]) => [uf, region]));
const UF_OF = new Map<string, string>();
for (const [uf, name] of STATES) {
  UF_OF.set(fold(uf), uf);
  UF_OF.set(fold(name), uf);
}
// Ways the directory's volunteers write a state beyond its name and its code.
const STATE_PREFIX = /^(?:estado (?:de |do |da )?|state of )/;

// A directory writes the same few dozen state texts thousands of times.
const seen = new Map<string, string | undefined>();
const SEEN_LIMIT = 2000;

/** The two-letter state code for a state written as free text, or none. */
export function stateCode(text: unknown): string | undefined {
  if (typeof text !== 'string' || text.length > 60) return undefined;
  if (seen.has(text)) return seen.get(text);
  const key = fold(text);
  const uf = UF_OF.get(key) ?? UF_OF.get(key.replace(STATE_PREFIX, ''));
  if (seen.size >= SEEN_LIMIT) seen.clear();
  seen.set(text, uf);
  return uf;
}

export function regionOf(uf: string): Region | undefined {
  return REGION_OF.get(uf);
}

// Brazil's bounding box, ocean islands included (Trindade lies near 29.3° W, the northern tip
// near 5.3° N).
const SOUTH = -33.8;
const NORTH = 5.3;
const WEST = -74.0;
const EAST = -28.8;

export function insideBrazil(latitude: number, longitude: number): boolean {
  return latitude >= SOUTH && latitude <= NORTH && longitude >= WEST && longitude <= EAST;
}
