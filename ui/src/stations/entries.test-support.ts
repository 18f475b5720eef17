// Random catalogue entries and directory items, and the shape every catalogue entry must have
// whatever storage or the directory held.

import fc from 'fast-check';
import { almostRecord, finiteNumber, shortText } from '../state/arbitraries.test-support';
import type { RadioEntry } from './types';

const dateText = fc
  .date({ noInvalidDate: true, min: new Date(0), max: new Date(4_102_444_800_000) })
  .map((d) => d.toISOString());
// cheaper to make than fc.webUrl(), and with the letter cases the address checks must accept
const webAddress = (host: string) =>
  fc.tuple(fc.constantFrom('http', 'https', 'HTTP', 'Https'), shortText).map(([scheme, path]) => `${scheme}://${host}/${encodeURIComponent(path)}`);
const streamUrl = webAddress('radio.example');

/** Each field as a well-formed entry carries it. */
const ENTRY_FIELDS = {
  id: fc.oneof(fc.constantFrom('sds-rs', 'energia', 'local-1700000000000', 'constructor', '__proto__'), fc.string({ minLength: 1, maxLength: 8 })),
  name: shortText,
  city: shortText,
  state: fc.string({ maxLength: 2 }),
  country: shortText,
  category: shortText,
  region: fc.constantFrom('', 'Sul', 'Sudeste', 'Nordeste'),
  genres: fc.array(fc.constantFrom('Pop', 'Rock', 'Sertanejo', 'Notícias'), { maxLength: 3 }),
  broadcastType: fc.constantFrom('AM', 'FM', 'fm', 'Web'),
  frequency: fc.oneof(fc.double({ min: 76, max: 108, noNaN: true }), fc.integer({ min: 520, max: 1710 })),
  frequencyUnit: fc.constantFrom('kHz', 'MHz', 'mhz'),
  dialLabel: shortText,
  latitude: fc.double({ min: -90, max: 90, noNaN: true }),
  longitude: fc.double({ min: -180, max: 180, noNaN: true }),
  websiteUrl: webAddress('site.example'),
  createdAt: dateText,
  updatedAt: dateText,
  logo: shortText,
  streamUrl,
  notes: shortText,
  favorite: fc.boolean(),
  source: fc.constantFrom('site', 'local'),
};

const REQUIRED = ['id', 'name', 'city', 'state', 'category', 'logo', 'streamUrl', 'notes', 'favorite', 'source'] as const;

/** An entry exactly as the UI writes one. */
export const validEntry = fc.record(ENTRY_FIELDS, { requiredKeys: [...REQUIRED] }) as fc.Arbitrary<RadioEntry>;

/** A stored entry as a damaged or older store may hold it. */
export const almostEntry = almostRecord(ENTRY_FIELDS);

/** One station of a directory answer, mostly playable, often with fields of the wrong type. */
export const almostDirectoryItem = almostRecord({
  id: ENTRY_FIELDS.id,
  name: shortText,
  streamUrl: fc.oneof(streamUrl, fc.constantFrom('rtmp://radio.example/live', '')),
  playerEnabled: fc.oneof(fc.boolean(), fc.constantFrom(1, 0, '', 'sim', null)),
  city: fc.string({ maxLength: 12 }).map((t) => ` ${t} `),
  state: ENTRY_FIELDS.state,
  country: ENTRY_FIELDS.country,
  region: ENTRY_FIELDS.region,
  genres: fc.array(fc.constantFrom('Pop', ' Rock ', '', '  ', 'Forró'), { maxLength: 4 }),
  broadcastType: ENTRY_FIELDS.broadcastType,
  frequency: fc.oneof(ENTRY_FIELDS.frequency, finiteNumber),
  frequencyUnit: ENTRY_FIELDS.frequencyUnit,
  dialLabel: ENTRY_FIELDS.dialLabel,
  latitude: finiteNumber,
  longitude: finiteNumber,
  websiteUrl: fc.oneof(webAddress('site.example'), fc.constantFrom(' https://site.example ', 'ftp://x', 'https://', 'https://a b')),
  createdAt: fc.oneof(dateText, fc.constantFrom('ontem', '', '2024-02-30')),
  updatedAt: dateText,
  logoUrl: shortText,
});

const TEXT_FIELDS = ['id', 'name', 'city', 'state', 'category', 'logo', 'streamUrl', 'notes'] as const;
const OPTIONAL_TEXT = ['country', 'region', 'broadcastType', 'frequencyUnit', 'dialLabel', 'websiteUrl', 'createdAt', 'updatedAt'] as const;

function numberProblem(value: unknown, limit: number): boolean {
  return typeof value !== 'number' || !Number.isFinite(value) || Math.abs(value) > limit;
}

/** What is wrong with an entry's shape; empty for an entry the whole UI can rely on. */
export function entryProblems(e: unknown): string[] {
  if (typeof e !== 'object' || e === null || Array.isArray(e)) return ['not an object'];
  const r = e as Record<string, unknown>;
  const problems: string[] = [];
  for (const k of TEXT_FIELDS) if (typeof r[k] !== 'string') problems.push(`${k} is not text`);
  for (const k of OPTIONAL_TEXT) if (k in r && typeof r[k] !== 'string') problems.push(`${k} is not text`);
  if (typeof r.favorite !== 'boolean') problems.push('favorite is not a boolean');
  if (r.source !== 'site' && r.source !== 'local') problems.push('source is neither site nor local');
  if ('genres' in r && !(Array.isArray(r.genres) && r.genres.every((g) => typeof g === 'string'))) problems.push('genres is not a list of text');
  if ('frequency' in r && numberProblem(r.frequency, Number.MAX_VALUE)) problems.push('frequency is not finite');
  if ('latitude' in r && numberProblem(r.latitude, 90)) problems.push('latitude out of range');
  if ('longitude' in r && numberProblem(r.longitude, 180)) problems.push('longitude out of range');
  return problems;
}
