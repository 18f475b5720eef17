import { signal } from '@preact/signals';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Notice } from '../state/types';
import { NOTICE_MS, createNotifier } from './notices';

describe('notices', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('a newer notice replaces the old one and stays its own 4200 ms', () => {
    const target = signal<Notice | null>(null);
    const n = createNotifier(target);
    n.showNotice('primeiro', 'success');
    vi.advanceTimersByTime(3000);
    n.showNotice('segundo', 'error');
    vi.advanceTimersByTime(NOTICE_MS - 1);
    expect(target.value).toMatchObject({ text: 'segundo', kind: 'error' });
    vi.advanceTimersByTime(1);
    expect(target.value).toBeNull();
  });

  it('closing removes it at once and the old timer cannot clear a later notice', () => {
    const target = signal<Notice | null>(null);
    const n = createNotifier(target);
    n.showNotice('um', 'warning');
    n.clearNotice();
    expect(target.value).toBeNull();
    vi.advanceTimersByTime(1000);
    n.showNotice('dois', 'warning');
    vi.advanceTimersByTime(NOTICE_MS - 1000);
    expect(target.value?.text).toBe('dois');
  });
});
