// Live streams drop: a server restarts, a relay loses its source, a mobile link stalls. The
// browser retries a little by itself and then gives up, so the player tries again on its own,
// waiting longer after each failure, and stops trying once the station has been silent for
// five minutes.

/** Waits between tries: 1, 2, 4, 8 and 16 s, then every 30 s. */
export const RECONNECT_DELAYS_MS = [1_000, 2_000, 4_000, 8_000, 16_000, 30_000] as const;
/** Counted from the drop; past it the station is taken as off the air. */
export const RECONNECT_GIVE_UP_MS = 5 * 60_000;
/** A stream that plays no audio for this long is taken as dropped. */
export const STALL_MS = 10_000;
/** A try that has neither played nor failed by then counts as failed. */
export const TRY_TIMEOUT_MS = 10_000;

export function reconnectDelay(failedTries: number): number {
  return RECONNECT_DELAYS_MS[Math.min(failedTries, RECONNECT_DELAYS_MS.length - 1)];
}

/**
 * One round of reconnection: calls `attempt` after each wait until it succeeds, or calls
 * `giveUp` when the next wait would end past the give-up time. `cancel` ends the round
 * silently; an attempt still running when it is cancelled has its outcome ignored.
 */
export class Reconnection {
  private readonly startedAt = Date.now();
  private failedTries = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private cancelled = false;

  constructor(
    private readonly attempt: () => Promise<boolean>,
    private readonly giveUp: () => void,
  ) {
    this.scheduleNext();
  }

  cancel(): void {
    this.cancelled = true;
    clearTimeout(this.timer);
  }

  private scheduleNext(): void {
    const elapsed = Date.now() - this.startedAt;
    const wait = reconnectDelay(this.failedTries);
    if (elapsed + wait >= RECONNECT_GIVE_UP_MS) {
      this.timer = setTimeout(() => {
        if (!this.cancelled) this.giveUp();
      }, Math.max(0, RECONNECT_GIVE_UP_MS - elapsed));
      return;
    }
    this.timer = setTimeout(() => void this.tryOnce(), wait);
  }

  private async tryOnce(): Promise<void> {
    if (this.cancelled) return;
    const ok = await this.attempt();
    if (this.cancelled || ok) return;
    this.failedTries++;
    this.scheduleNext();
  }
}
