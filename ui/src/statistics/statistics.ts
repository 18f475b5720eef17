// Local listening summaries: per UTC day, per directory station, how often it was selected,
// listened to for a confirmed stretch, and how it failed. They stay in local storage; nothing
// here sends anything anywhere.

import { KEYS, readText, removeKey, writeJson, type TextStore } from '../state/storage';

export const MAX_DAYS = 14;
export const MAX_STATIONS_PER_DAY = 500;
export const MAX_COUNT = 10_000;

export type FailureKind = 'network' | 'format' | 'decoder' | 'other';
export type StatisticEvent = 'selected' | 'confirmedListening' | 'failure';

export interface StationCounters {
  selected: number;
  confirmedListening: number;
  failures: Record<FailureKind, number>;
}

export interface StatisticsDay {
  date: string;
  stations: Record<string, StationCounters>;
}

const STATION_ID = /^[A-Za-z0-9][A-Za-z0-9._-]{0,99}$/;
const DATE = /^\d{4}-\d{2}-\d{2}$/;

/** Only public ids of a plain shape are ever written, whatever the catalogue holds. */
export function isEligibleStationId(id: unknown): id is string {
  return typeof id === 'string' && STATION_ID.test(id);
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function counter(v: unknown): number {
  return Number.isInteger(v) ? Math.min(MAX_COUNT, Math.max(0, v as number)) : 0;
}

function zeroCounters(): StationCounters {
  return { selected: 0, confirmedListening: 0, failures: { network: 0, format: 0, decoder: 0, other: 0 } };
}

export function normalizeCounters(v: unknown): StationCounters {
  if (!isRecord(v)) return zeroCounters();
  const f = isRecord(v.failures) ? v.failures : {};
  return {
    selected: counter(v.selected),
    confirmedListening: counter(v.confirmedListening),
    failures: { network: counter(f.network), format: counter(f.format), decoder: counter(f.decoder), other: counter(f.other) },
  };
}

/** Whatever is stored, as a bounded list of well-formed days in ascending date order. */
export function normalizeStatistics(value: unknown): StatisticsDay[] {
  if (!Array.isArray(value)) return [];
  const days: StatisticsDay[] = [];
  for (const item of value) {
    if (!isRecord(item) || typeof item.date !== 'string' || !DATE.test(item.date) || !isRecord(item.stations)) continue;
    const stations: Record<string, StationCounters> = {};
    let kept = 0;
    for (const [id, counters] of Object.entries(item.stations)) {
      if (kept === MAX_STATIONS_PER_DAY) break;
      if (!isEligibleStationId(id)) continue;
      stations[id] = normalizeCounters(counters);
      kept++;
    }
    if (kept > 0) days.push({ date: item.date, stations });
  }
  // a stable sort keeps the stored order of two records of one date
  days.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  return days.slice(-MAX_DAYS);
}

export function loadStatistics(store: TextStore | undefined): StatisticsDay[] {
  const raw = readText(KEYS.statistics, store);
  if (raw === null || raw === '') return [];
  try {
    return normalizeStatistics(JSON.parse(raw));
  } catch {
    return [];
  }
}

export function clearStatistics(store: TextStore | undefined): void {
  removeKey(KEYS.statistics, store);
}

/** The calendar date in UTC, as "YYYY-MM-DD". */
export function utcDate(now: number): string {
  const d = new Date(now);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${String(d.getUTCFullYear()).padStart(4, '0')}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
}

/** Adds one event for a station to today's summary and stores the result; returns it. */
export function recordStatistic(
  store: TextStore | undefined,
  stationId: string,
  event: StatisticEvent,
  failure: FailureKind = 'other',
  now = Date.now(),
): StatisticsDay[] {
  const days = loadStatistics(store);
  if (!isEligibleStationId(stationId)) return days;
  const date = utcDate(now);
  let day = days.find((d) => d.date === date);
  if (!day) {
    day = { date, stations: {} };
    days.push(day);
  }
  const c = normalizeCounters(day.stations[stationId]);
  const bump = (n: number) => Math.min(MAX_COUNT, n + 1);
  if (event === 'selected') c.selected = bump(c.selected);
  else if (event === 'confirmedListening') c.confirmedListening = bump(c.confirmedListening);
  else c.failures[failure] = bump(c.failures[failure]);
  day.stations[stationId] = c;
  const result = normalizeStatistics(days);
  if (result.length === 0) clearStatistics(store);
  else writeJson(KEYS.statistics, result, store);
  return result;
}

/**
 * The failure kind of a media element's error (its `MediaError` code); anything else, such as
 * a refused play request (a `DOMException`, whose codes mean other things) or no error at all,
 * is "other".
 */
export function failureKindOf(error: unknown): FailureKind {
  if (typeof error !== 'object' || error === null) return 'other';
  if (typeof DOMException !== 'undefined' && error instanceof DOMException) return 'other';
  switch ((error as { code?: unknown }).code) {
    case 2:
      return 'network'; // MEDIA_ERR_NETWORK
    case 3:
      return 'decoder'; // MEDIA_ERR_DECODE
    case 4:
      return 'format'; // MEDIA_ERR_SRC_NOT_SUPPORTED
    default:
      return 'other';
  }
}
