import type { AppContext } from '../app/context';
import { errorText, invoke, isDesktopShell } from '../shell/bridge';
import type { RadioEntry } from '../stations/types';

export const DEMO_RECORDING_WARNING = 'Modo de demonstração: a gravação real funciona no aplicativo Windows.';
export const RECORDING_SAVED = 'Gravação finalizada e salva.';

/** Elapsed time as HH:MM:SS. */
export function formatElapsed(startedAt: number | null, now: number): string {
  const total = startedAt === null ? 0 : Math.max(0, Math.floor((now - startedAt) / 1000));
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(Math.floor(total / 3600))}:${two(Math.floor((total % 3600) / 60))}:${two(total % 60)}`;
}

export async function recordStation(app: AppContext, station: RadioEntry, schedule: unknown = null): Promise<void> {
  const s = app.state;
  const scheduled = schedule !== null;
  if (!scheduled) s.selectedId.value = station.id;
  const folder = s.settings.value.folder;
  if (!isDesktopShell()) {
    s.recording.value = { active: true, startedAt: Date.now(), filePath: `${folder}\\${station.name}.mp3`, radioName: station.name, scheduled };
    s.activeSchedule.value = schedule;
    app.notices.showNotice(DEMO_RECORDING_WARNING, 'warning');
    return;
  }
  try {
    const path = await invoke<string>('start_recording', { radioName: station.name, streamUrl: station.streamUrl, outputDir: folder });
    s.recording.value = { active: true, startedAt: Date.now(), filePath: path, radioName: station.name, scheduled };
    s.activeSchedule.value = schedule;
    app.notices.showNotice(
      scheduled ? `Gravação agendada de ${station.name} iniciada em segundo plano.` : `Gravação de ${station.name} iniciada em MP3.`,
      'success',
    );
  } catch (err) {
    app.notices.showNotice(errorText(err), 'error');
  }
}

export async function finishRecording(app: AppContext): Promise<void> {
  const s = app.state;
  if (isDesktopShell()) {
    try {
      await invoke('stop_recording', {});
    } catch (err) {
      app.notices.showNotice(errorText(err), 'error');
      return;
    }
  }
  s.recording.value = { ...s.recording.value, active: false, startedAt: null, radioName: null, scheduled: false };
  s.activeSchedule.value = null;
  await refreshRecordings(app);
  app.notices.showNotice(RECORDING_SAVED, 'success');
}

export async function refreshRecordings(app: AppContext): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    const list = await invoke<unknown>('list_recordings', { outputDir: app.state.settings.value.folder });
    app.state.recordings.value = Array.isArray(list) ? list : [];
  } catch {
    app.state.recordings.value = [];
  }
}
