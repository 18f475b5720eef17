import { countEnabled, directoryItems, mergeDirectory } from './directory';
import { nameOrder } from './search';
import type { RadioEntry } from './types';

// The product directory's answer turned into the new catalogue: parsed, merged with the
// catalogue as it stood, and put in name order. Pure, so the worker and the page (where no
// worker can start) run the very same code.

export interface MergedAnswer {
  catalogue: RadioEntry[];
  /** the number the notice gives: the answer's playable items */
  count: number;
  /** indexes of `catalogue` in name order, so the page need not collate the names again */
  order: Uint32Array;
}

export function mergeAnswer(body: Uint8Array, current: readonly RadioEntry[]): MergedAnswer {
  const items = directoryItems(JSON.parse(new TextDecoder().decode(body)));
  const catalogue = mergeDirectory(current, items);
  return { catalogue, count: countEnabled(items), order: nameOrder(catalogue) };
}

/** Entries in one message to or from the worker: copying a slice this size takes milliseconds. */
export const SLICE = 2000;

/** To the worker: the catalogue in slices, then the answer's bytes. */
export type MergeRequest = { entries: RadioEntry[] } | { body: Uint8Array };

/** From the worker: the new catalogue in slices, then its count and name order, or the failure. */
export type MergeReply = { entries: RadioEntry[] } | { count: number; order: Uint32Array } | { error: string };
