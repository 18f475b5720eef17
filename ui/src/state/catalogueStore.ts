import type { RadioEntry } from '../stations/types';

/**
 * The stored catalogue is used as it stands, but an entry the UI could not even show (not an
 * object, or without text id, name and stream address) is dropped rather than crash the page.
 * Anything that is not an array gives the built-in list.
 */
export function readCatalogue(value: unknown, builtin: RadioEntry[]): RadioEntry[] {
  if (!Array.isArray(value)) return builtin;
  return value.filter(
    (e): e is RadioEntry =>
      typeof e === 'object' &&
      e !== null &&
      typeof e.id === 'string' &&
      typeof e.name === 'string' &&
      typeof e.streamUrl === 'string',
  );
}

/** The selected entry, else the first of the catalogue, else none. */
export function currentStationOf(catalogue: readonly RadioEntry[], selectedId: string): RadioEntry | null {
  return catalogue.find((e) => e.id === selectedId) ?? catalogue[0] ?? null;
}
