import { bandOf, type BandId, type DialBand, type DialStation } from './bands';
import { distanceKm, type DialLocation } from './geo';
import type { RadioEntry } from '../stations/types';

export interface FrequencyMatch {
  radio: DialStation;
  distance: number;
}

/** The distinct frequencies of the band's stations, as the dial rounds them, ascending. */
export function dialFrequencies(stations: readonly DialStation[], band: BandId): number[] {
  const round = band === 'am' ? (f: number) => Math.round(f) : (f: number) => Math.round(f * 10) / 10;
  return [...new Set(stations.map((s) => round(s.frequency)))].sort((a, b) => a - b);
}

/**
 * Where the dial stands after opening, a band switch or a change of catalogue or selection:
 * on the selected station when it is on this band, else on the band's lowest station.
 */
export function resetFrequency(band: DialBand, frequencies: readonly number[], selected: RadioEntry | null): number {
  if (selected && bandOf(selected) === band.id) return selected.frequency as number;
  return frequencies.length > 0 ? frequencies[0] : band.minimum;
}

/** The band's stations heard at `frequency`, nearest to the listening point first. */
export function matchesAt(stations: readonly DialStation[], band: DialBand, frequency: number, point: DialLocation): FrequencyMatch[] {
  const found: FrequencyMatch[] = [];
  for (const radio of stations) {
    if (Math.abs(radio.frequency - frequency) < band.tolerance) found.push({ radio, distance: distanceKm(point, radio) });
  }
  // Array.prototype.sort is stable: equal distances keep catalogue order
  return found.sort((a, b) => a.distance - b.distance);
}

/**
 * The frequency a step lands on: the dial first snaps to its nearest station frequency (the
 * lower one on a tie), then moves one entry, wrapping round at both ends. Null without stations.
 */
export function stepFrequency(frequencies: readonly number[], current: number, direction: 1 | -1): number | null {
  if (frequencies.length === 0) return null;
  let nearest = 0;
  for (let i = 1; i < frequencies.length; i++) {
    if (Math.abs(frequencies[i] - current) < Math.abs(frequencies[nearest] - current)) nearest = i;
  }
  const n = frequencies.length;
  return frequencies[(nearest + direction + n) % n];
}

function fraction(band: DialBand, value: number): number {
  return (value - band.minimum) / (band.maximum - band.minimum);
}

/** Needle position in percent of the scale's width. */
export function needlePercent(band: DialBand, frequency: number): number {
  return fraction(band, frequency) * 100;
}

/** Knob turn in degrees: -135 at the band's minimum to +135 at its maximum. */
export function knobDegrees(band: DialBand, frequency: number): number {
  return -135 + fraction(band, frequency) * 270;
}

export interface ScaleMark {
  value: number;
  percent: number;
  align: 'start' | 'center' | 'end';
}

export function scaleMarks(band: DialBand): ScaleMark[] {
  const last = band.scale.length - 1;
  return band.scale.map((value, i) => ({
    value,
    percent: Math.min(100, Math.max(0, fraction(band, value) * 100)),
    align: i === 0 ? 'start' : i === last ? 'end' : 'center',
  }));
}
