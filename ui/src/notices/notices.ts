import type { Signal } from '@preact/signals';
import type { Notice, NoticeKind } from '../state/types';

export const NOTICE_MS = 4200;

export interface Notifier {
  showNotice(text: string, kind: NoticeKind): void;
  clearNotice(): void;
  dispose(): void;
}

/** One notice at a time; a newer one replaces it and restarts the 4200 ms count. */
export function createNotifier(target: Signal<Notice | null>): Notifier {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let seq = 0;
  const cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
  return {
    showNotice(text, kind) {
      cancel();
      target.value = { text, kind, seq: ++seq };
      timer = setTimeout(() => {
        timer = undefined;
        target.value = null;
      }, NOTICE_MS);
    },
    clearNotice() {
      cancel();
      target.value = null;
    },
    dispose: cancel,
  };
}
