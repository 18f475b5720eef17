import type { RadioEntry } from '../stations/types';

export type BandId = 'am' | 'efm' | 'fm';

export interface DialBand {
  id: BandId;
  label: string;
  minimum: number;
  maximum: number;
  step: number;
  /** a station is heard when it lies strictly closer than this to the dial */
  tolerance: number;
  unit: string;
  /** marks printed on the dial */
  scale: readonly number[];
  receiverLabel: string;
}

/** In the order the band switch shows them. */
export const BANDS: readonly DialBand[] = [
  { id: 'am', label: 'AM', minimum: 520, maximum: 1710, step: 10, tolerance: 0.5, unit: 'kHz', scale: [520, 700, 900, 1100, 1300, 1500, 1710], receiverLabel: 'AM DIGITAL' },
  // just over half a step, so a station between two steps answers on both
  { id: 'efm', label: 'eFM', minimum: 76.1, maximum: 87.4, step: 0.1, tolerance: 0.051, unit: 'MHz', scale: [76.1, 78, 80, 82, 84, 86, 87.4], receiverLabel: 'FM ESTENDIDA' },
  { id: 'fm', label: 'FM', minimum: 87.5, maximum: 108, step: 0.1, tolerance: 0.051, unit: 'MHz', scale: [87.5, 92, 96, 100, 104, 108], receiverLabel: 'FM STEREO' },
];

export function bandById(id: BandId): DialBand {
  return BANDS.find((b) => b.id === id) as DialBand;
}

export function isBandId(value: unknown): value is BandId {
  return value === 'am' || value === 'efm' || value === 'fm';
}

/** A station placed on the dial: the fields the dial needs are known to be numbers. */
export type DialStation = RadioEntry & { frequency: number; latitude: number; longitude: number };

function isNumber(v: unknown): v is number {
  return typeof v === 'number' && !Number.isNaN(v);
}

function lowered(v: unknown): string | undefined {
  return typeof v === 'string' ? v.toLocaleLowerCase('pt-BR') : undefined;
}

/**
 * The band a station is heard on, or null. The directory's type and unit disagree often, so
 * an AM range in kHz wins first, then the FM ranges decide.
 */
export function bandOf(radio: RadioEntry): BandId | null {
  const { frequency: f, latitude, longitude } = radio;
  if (!isNumber(f) || !isNumber(latitude) || !isNumber(longitude)) return null;
  const type = lowered(radio.broadcastType);
  const unit = lowered(radio.frequencyUnit);
  if ((type === 'am' || unit === 'khz') && f >= 520 && f <= 1710) return 'am';
  if (type !== 'fm' && unit !== 'mhz') return null;
  if (f >= 76.1 && f <= 87.4) return 'efm';
  if (f >= 87.5 && f <= 108) return 'fm';
  return null;
}

/** The band's stations in catalogue order. */
export function bandStations(catalogue: readonly RadioEntry[], band: BandId): DialStation[] {
  return catalogue.filter((r) => bandOf(r) === band) as DialStation[];
}
