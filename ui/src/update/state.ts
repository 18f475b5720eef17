import { signal } from '@preact/signals';
import type { UpdateState as UpdateRecord } from './updateFlow';

/** Where the update flow stands, and whether a check is under way. */
export function updateState() {
  return {
    update: signal<UpdateRecord>({ phase: 'hidden' }),
    updateChecking: signal(false),
  };
}

type UpdateSignals = ReturnType<typeof updateState>;
declare module '../core/context' {
  interface AppState extends UpdateSignals {}
}
