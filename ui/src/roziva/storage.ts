import { KEYS, readText, writeJson, writeText, type TextStore } from '../state/storage';
import { isBandId, type BandId } from './bands';
import { DEFAULT_LOCATION, type DialLocation } from './geo';

export function readDialBand(store: TextStore | undefined): BandId {
  const stored = readText(KEYS.dialBand, store);
  return isBandId(stored) ? stored : 'fm';
}

/**
 * The stored point only when both coordinates are finite JSON numbers and the latitude lies
 * on the globe (a longitude beyond ±180 is the map wrapped around, and still a real place),
 * else the default.
 */
export function readDialLocation(store: TextStore | undefined): DialLocation {
  const raw = readText(KEYS.dialLocation, store);
  if (raw === null) return DEFAULT_LOCATION;
  try {
    const v: unknown = JSON.parse(raw);
    if (v && typeof v === 'object') {
      const { latitude, longitude } = v as Record<string, unknown>;
      if (typeof latitude === 'number' && Math.abs(latitude) <= 90 && typeof longitude === 'number' && Number.isFinite(longitude)) {
        return { latitude, longitude };
      }
    }
  } catch {
    /* unreadable: the default point */
  }
  return DEFAULT_LOCATION;
}

export function writeDialBand(band: BandId, store: TextStore | undefined): void {
  writeText(KEYS.dialBand, band, store);
}

export function writeDialLocation(p: DialLocation, store: TextStore | undefined): void {
  writeJson(KEYS.dialLocation, { latitude: p.latitude, longitude: p.longitude }, store);
}
