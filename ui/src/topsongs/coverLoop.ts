import type { CoverTable } from './types';
import { dueItems, songKey } from './songs';
import type { CoverCheck, SongCoverResult, TopSongItem } from './types';

/** Pause after a lookup that reached the cover services, to stay within their rate limit. */
export const COVER_PAUSE_MS = 1100;

export interface CoverLoopDeps {
  findCover(item: TopSongItem): Promise<SongCoverResult | null>;
  record(key: string, check: CoverCheck): void;
  now(): number;
  sleep(ms: number): Promise<void>;
}

export interface CoverRunInput {
  /** inside the desktop shell, on the top songs view, with a ranking held */
  active: boolean;
  items: readonly TopSongItem[];
  covers: CoverTable;
}

/**
 * Looks up the covers that are due, one song at a time. Each trigger cancels the run in
 * progress: its lookup in flight completes but is not recorded, and nothing further starts.
 */
export class CoverRefresher {
  private current: { cancelled: boolean } | null = null;

  constructor(private readonly deps: CoverLoopDeps) {}

  get busy(): boolean {
    return this.current !== null;
  }

  /** Returns the run it started, if any, so callers (and tests) can wait for it. */
  trigger(input: CoverRunInput): Promise<void> | null {
    this.cancel();
    if (!input.active) return null;
    const due = dueItems(input.items, input.covers, this.deps.now());
    if (due.length === 0) return null;
    const run = { cancelled: false };
    this.current = run;
    return this.walk(due, run);
  }

  cancel(): void {
    if (this.current) this.current.cancelled = true;
    this.current = null;
  }

  private async walk(due: TopSongItem[], run: { cancelled: boolean }): Promise<void> {
    const { deps } = this;
    for (let i = 0; i < due.length; i++) {
      const item = due[i];
      let pause: boolean;
      try {
        const result = await deps.findCover(item);
        if (run.cancelled) return;
        const filePath = result && typeof result.filePath === 'string' ? result.filePath : null;
        deps.record(songKey(item), { filePath, checkedAt: deps.now() });
        pause = !(filePath !== null && result?.fromCache === true);
      } catch {
        if (run.cancelled) return;
        // a failed lookup counts as a song without a cover
        deps.record(songKey(item), { filePath: null, checkedAt: deps.now() });
        pause = true;
      }
      if (pause && i < due.length - 1) {
        await deps.sleep(COVER_PAUSE_MS);
        if (run.cancelled) return;
      }
    }
    if (this.current === run) this.current = null;
  }
}
