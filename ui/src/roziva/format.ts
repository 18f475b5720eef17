import type { BandId } from './bands';
import type { DialLocation } from './geo';
import { onFirstUse } from '../core/onFirstUse';

const grouped = onFirstUse(() => new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 0 }));

/** AM in whole kHz with digit grouping (1.230); the FM bands with one decimal and a comma (98,5). */
export function formatFrequency(value: number, band: BandId): string {
  return band === 'am' ? grouped().format(Math.round(value)) : value.toFixed(1).replace('.', ',');
}

export function formatDistance(km: number): string {
  if (km < 1) return `${Math.max(1, Math.round(km * 1000))} m`;
  return `${grouped().format(Math.round(km))} km`;
}

export function formatPoint(p: DialLocation): string {
  return `${p.latitude.toFixed(4)}, ${p.longitude.toFixed(4)}`;
}

/** "1 estação" / "12 estações" */
export function stationCount(n: number): string {
  return `${n} ${n === 1 ? 'estação' : 'estações'}`;
}
