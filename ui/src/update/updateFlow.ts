// Checking for, offering, downloading and installing a new version through the shell's updater.
// Only inside the desktop application; the updater verifies the package's signature itself.

import type { Signal } from '@preact/signals';
import type { UpdateEvent, UpdateOffer } from '../shell/bridge';
import type { NoticeKind } from '../state/types';

export const CHECK_TIMEOUT_MS = 5000;
export const AUTOMATIC_CHECK_DELAY_MS = 1200;

export const UPDATE_TEXTS = {
  upToDate: 'Você já está usando a versão mais recente.',
  unavailable: 'O servidor de atualizações está indisponível. Você pode continuar usando o aplicativo.',
  defaultNotes: 'Uma nova versão do Ondalume está disponível.',
  failed: 'Não foi possível concluir a atualização. O aplicativo continua disponível nesta versão.',
  finishRecordingFirst: 'Finalize a gravação antes de atualizar.',
  fromSystem: 'As atualizações do Ondalume chegam pelo gerenciador de pacotes do sistema.',
} as const;

export type UpdatePhase = 'hidden' | 'available' | 'downloading' | 'installing' | 'failed';

export interface UpdateState {
  phase: UpdatePhase;
  version?: string;
  notes?: string;
  /** percent, absent while the download's size is unknown */
  progress?: number;
  message?: string;
}

export interface Updater {
  check(timeoutMs: number): Promise<UpdateOffer | null>;
  downloadAndInstall(onEvent: (e: UpdateEvent) => void): Promise<void>;
}

export interface UpdateDeps {
  state: Signal<UpdateState>;
  checking: Signal<boolean>;
  /** the shell's updater, absent outside the desktop application */
  updater: Updater | undefined;
  restart(): Promise<void>;
  notify(text: string, kind: NoticeKind): void;
  /** a recording runs: installing (and restarting) would cut it */
  recording(): boolean;
  /** the text of a failed call, as the shell gives it */
  errorText(err: unknown): string;
}

/**
 * Download progress: bytes counted so far against the announced total. The bar reaches 100 only
 * at the finish event, so a download is never shown as complete while bytes are still due.
 */
export class DownloadProgress {
  private total = 0;
  private received = 0;

  /** the percent to show after an event; undefined while the size is unknown */
  apply(e: UpdateEvent, current: number | undefined): number | undefined {
    switch (e.event) {
      case 'Started': {
        const size = e.data?.contentLength;
        this.total = typeof size === 'number' && Number.isFinite(size) && size > 0 ? size : 0;
        return current;
      }
      case 'Progress': {
        // only a real count of bytes moves the bar: a negative or endless length would send it
        // backwards or past the end
        const chunk = e.data?.chunkLength;
        this.received += typeof chunk === 'number' && Number.isFinite(chunk) && chunk > 0 ? chunk : 0;
        return this.total > 0 ? Math.min(99, Math.round((this.received / this.total) * 100)) : undefined;
      }
      case 'Finished':
        return 100;
      default:
        return current;
    }
  }
}

export class UpdateFlow {
  /** whether the last check found a version to install; a newer check replaces it */
  private offered: UpdateOffer | null = null;
  /** the offer waits for the recording to end */
  private held = false;

  constructor(private readonly deps: UpdateDeps) {}

  async checkForUpdate(manual: boolean): Promise<void> {
    const { deps } = this;
    if (!deps.updater || deps.checking.value) return;
    deps.checking.value = true;
    try {
      const offer = await deps.updater.check(CHECK_TIMEOUT_MS);
      if (!offer) {
        if (manual) deps.notify(UPDATE_TEXTS.upToDate, 'success');
        return;
      }
      this.offered = offer;
      // the dialog leaves no way around it: while a recording runs it waits for the end
      if (deps.recording()) this.held = true;
      else this.offer();
    } catch {
      if (manual) deps.notify(UPDATE_TEXTS.unavailable, 'warning');
    } finally {
      deps.checking.value = false;
    }
  }

  async installUpdate(): Promise<void> {
    const { deps } = this;
    if (!this.offered || !deps.updater) {
      deps.state.value = { phase: 'hidden' };
      return this.checkForUpdate(true);
    }
    if (deps.recording()) return this.holdForRecording();
    const { version, notes } = deps.state.value;
    deps.state.value = { phase: 'downloading', version, notes, progress: 0 };
    const progress = new DownloadProgress();
    try {
      await deps.updater.downloadAndInstall((e) => {
        const now = deps.state.value;
        const percent = progress.apply(e, now.progress);
        deps.state.value = { ...now, phase: e.event === 'Finished' ? 'installing' : now.phase, progress: percent };
      });
      await deps.restart();
    } catch (err) {
      // the backend refuses too, for a recording started in another page
      if (deps.errorText(err) === UPDATE_TEXTS.finishRecordingFirst) return this.holdForRecording();
      deps.state.value = { ...deps.state.value, phase: 'failed', message: UPDATE_TEXTS.failed };
    }
  }

  /** The recording has ended: an offer held back meanwhile is shown again. */
  recordingEnded(): void {
    if (!this.held || !this.offered || this.deps.recording()) return;
    this.held = false;
    this.offer();
  }

  private offer(): void {
    const offer = this.offered;
    if (!offer) return;
    this.deps.state.value = {
      phase: 'available',
      version: offer.version,
      notes: typeof offer.body === 'string' && offer.body !== '' ? offer.body : UPDATE_TEXTS.defaultNotes,
    };
  }

  private holdForRecording(): void {
    this.held = true;
    this.deps.state.value = { phase: 'hidden' };
    this.deps.notify(UPDATE_TEXTS.finishRecordingFirst, 'warning');
  }

  /** "Usar esta versão" */
  dismiss(): void {
    this.deps.state.value = { phase: 'hidden' };
  }

  /** "Tentar novamente" */
  retry(): Promise<void> {
    this.dismiss();
    return this.checkForUpdate(true);
  }
}
