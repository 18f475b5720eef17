import { signal } from '@preact/signals';
import type { Notice } from '../state/types';
import type { Notifier } from './notices';

/** The notice shown over the window, if any. */
export function noticesState() {
  return { notice: signal<Notice | null>(null) };
}

type NoticesState = ReturnType<typeof noticesState>;
declare module '../core/context' {
  interface AppState extends NoticesState {}
  interface AppContext {
    notices: Notifier;
  }
}
