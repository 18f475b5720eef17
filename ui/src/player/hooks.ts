import type { RadioEntry } from '../stations/types';

/**
 * Hooks other features plug into the live player: the listening statistics count and time
 * what is played, and recording playback must stop before a live start. They are no-ops until
 * those features assign them.
 */
export interface PlayerHooks {
  countSelection(station: RadioEntry): void;
  startTracking(station: RadioEntry): void;
  startListeningConfirmation(): void;
  cancelListeningConfirmation(): void;
  countFailure(station: RadioEntry | null, error: unknown): void;
  stopRecordingPlayback(): void;
}

export const playerHooks: PlayerHooks = {
  countSelection() {},
  startTracking() {},
  startListeningConfirmation() {},
  cancelListeningConfirmation() {},
  countFailure() {},
  stopRecordingPlayback() {},
};
