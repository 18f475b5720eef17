// The live player's statistics hooks: what is selected, what is listened to for a confirmed
// stretch, what fails. Only directory stations are counted, and only with the user's consent.

import type { Signal } from '@preact/signals';
import type { PlayerHooks } from '../player/hooks';
import type { AppSettings } from '../state/settings';
import type { NoticeKind } from '../state/types';
import type { TextStore } from '../state/storage';
import type { RadioEntry } from '../stations/types';
import { clearStatistics, failureKindOf, recordStatistic } from './statistics';

export const LISTENING_CONFIRMATION_MS = 30_000;

export const STATISTICS_TEXTS = {
  consentQuestion:
    'Você autoriza o Ondalume a agregar estatísticas anônimas de uso? Não são enviados dados pessoais, URLs de stream, favoritos, gravações ou áudio.',
  enabled: 'Estatísticas anônimas ativadas. O envio ficará disponível quando o servidor aceitar este contrato.',
  cleared: 'As estatísticas locais não enviadas foram apagadas.',
} as const;

export interface ListeningDeps {
  store: TextStore | undefined;
  settings: Signal<AppSettings>;
  /** the live element: whether it is paused now, and the error it holds */
  audio(): { paused: boolean; error?: unknown } | null;
  now?(): number;
}

type StatisticsHooks = Pick<
  PlayerHooks,
  'countSelection' | 'startTracking' | 'startListeningConfirmation' | 'cancelListeningConfirmation' | 'countFailure'
>;

export class ListeningStatistics implements StatisticsHooks {
  private tracked: RadioEntry | null = null;
  private failureCountedFor: string | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly deps: ListeningDeps) {}

  private counts(station: RadioEntry | null): station is RadioEntry {
    return station !== null && station.source === 'site' && this.deps.settings.value.anonymousStatisticsEnabled;
  }

  private now(): number {
    return this.deps.now ? this.deps.now() : Date.now();
  }

  readonly countSelection = (station: RadioEntry): void => {
    if (this.counts(station)) recordStatistic(this.deps.store, station.id, 'selected', 'other', this.now());
  };

  /** A stream start: this station is the one whose listening and failures count from now on. */
  readonly startTracking = (station: RadioEntry): void => {
    this.cancelListeningConfirmation();
    this.tracked = station;
    this.failureCountedFor = null;
  };

  readonly startListeningConfirmation = (): void => {
    this.cancelListeningConfirmation();
    const station = this.tracked;
    if (!this.counts(station)) return;
    this.timer = setTimeout(() => {
      this.timer = undefined;
      const audio = this.deps.audio();
      if (this.tracked?.id !== station.id || !audio || audio.paused) return;
      if (this.counts(station)) recordStatistic(this.deps.store, station.id, 'confirmedListening', 'other', this.now());
    }, LISTENING_CONFIRMATION_MS);
  };

  readonly cancelListeningConfirmation = (): void => {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  };

  /** One failure per tracked start, however many ways the start reports it. */
  readonly countFailure = (_station: RadioEntry | null, error: unknown): void => {
    this.cancelListeningConfirmation();
    const station = this.tracked;
    if (!this.counts(station) || this.failureCountedFor === station.id) return;
    // the element's own error names the cause; a refused play request only says it failed
    const kind = failureKindOf(this.deps.audio()?.error ?? error);
    recordStatistic(this.deps.store, station.id, 'failure', kind, this.now());
    this.failureCountedFor = station.id;
  };

  /**
   * The settings switch. Switching on asks first (declining changes nothing); switching off
   * erases what was kept at once. Returns whether the consent changed.
   */
  setConsent(on: boolean, ui: { confirm(text: string): boolean; notify(text: string, kind: NoticeKind): void }): boolean {
    const { settings, store } = this.deps;
    if (on) {
      if (!ui.confirm(STATISTICS_TEXTS.consentQuestion)) return false;
      settings.value = { ...settings.value, anonymousStatisticsEnabled: true, analyticsNextAttemptAt: 0 };
      ui.notify(STATISTICS_TEXTS.enabled, 'success');
      return true;
    }
    settings.value = { ...settings.value, anonymousStatisticsEnabled: false, analyticsNextAttemptAt: 0 };
    this.cancelListeningConfirmation();
    clearStatistics(store);
    ui.notify(STATISTICS_TEXTS.cleared, 'success');
    return true;
  }
}
