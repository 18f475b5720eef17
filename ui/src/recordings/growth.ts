// Watches the size of the file being recorded. A recording whose stream died keeps FFmpeg
// waiting to reconnect while the file stops growing; nobody notices unless we say so.

import type { RecordingInfo } from './types';

export const SIZE_POLL_MS = 10_000;
export const STALL_MS = 30_000;

export interface GrowthState {
  /** last size seen, null before the file shows up in the folder */
  size: number | null;
  /** when the file was last seen growing (or the recording started) */
  grewAt: number;
}

export function startGrowth(startedAt: number): GrowthState {
  return { size: null, grewAt: startedAt };
}

/** Takes the recording's own entry out of a listing and notes whether it grew. */
export function observeListing(
  state: GrowthState,
  listing: readonly RecordingInfo[],
  filePath: string,
  at: number,
): GrowthState {
  const entry = listing.find((e) => e.path === filePath);
  if (!entry || typeof entry.size !== 'number') return state;
  const grew = state.size === null ? entry.size > 0 : entry.size > state.size;
  return { size: entry.size, grewAt: grew ? at : state.grewAt };
}

export function isStalled(state: GrowthState, now: number): boolean {
  return now - state.grewAt >= STALL_MS;
}
