import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeBackend, noticeLog, recordingSignals, station } from './fakes.test-support';
import { Recorder } from './recorder';
import { ACTIVE_SCHEDULE_KEY } from './activeSchedule';
import { MemoryStore } from '../state/storage';
import { STALL_MS } from './growth';
import { RECORDING_TEXTS as T } from './texts';

function setup(opts: { demo?: boolean; confirm?: boolean; playing?: string | null; store?: MemoryStore } = {}) {
  const s = recordingSignals();
  const backend = new FakeBackend();
  const log = noticeLog();
  const events: string[] = [];
  let playbackPath = opts.playing ?? null;
  const recorder = new Recorder(s, {
    backend: opts.demo ? null : backend,
    notify: log.notify,
    confirm: (text) => {
      events.push(`confirm ${text}`);
      return opts.confirm ?? true;
    },
    now: () => Date.now(),
    errorText: (e) => String(e),
    store: opts.store,
    playbackPath: () => playbackPath,
    stopRecordingPlayback: () => {
      events.push(`stop playback; deletes so far: ${backend.named('delete_recording').length}`);
      playbackPath = null;
    },
  });
  return { s, backend, recorder, notices: log.notices, events };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('recordStation and finishRecording', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] });
    vi.setSystemTime(new Date(2026, 0, 6, 22, 0, 5));
  });
  afterEach(() => vi.useRealTimers());

  it('a manual start selects the station, records into the folder and says so', async () => {
    const { s, backend, recorder, notices } = setup();
    await recorder.recordStation(station('nova', 'Nova FM'));
    expect(backend.named('start_recording')[0].args).toEqual({
      radioName: 'Nova FM',
      streamUrl: 'http://127.0.0.1:9/nova',
      outputDir: '/rec',
    });
    expect(s.selectedId.value).toBe('nova');
    expect(s.recording.value).toEqual({
      active: true,
      startedAt: Date.now(),
      filePath: '/rec/Nova FM - 1.mp3',
      radioName: 'Nova FM',
      scheduled: false,
    });
    expect(notices.at(-1)).toEqual({ text: 'Gravação de Nova FM iniciada em MP3.', kind: 'success' });
  });

  it('a scheduled start keeps the selection and remembers its schedule', async () => {
    const { s, recorder, notices } = setup();
    await recorder.recordStation(station('nova', 'Nova FM'), { id: 'schedule-1', endTime: '23:00', endsAt: 0 });
    expect(s.selectedId.value).toBe('sds-rs');
    expect(s.recording.value.scheduled).toBe(true);
    expect(s.activeSchedule.value).toEqual({ id: 'schedule-1', endTime: '23:00', endsAt: 0 });
    expect(notices.at(-1)?.text).toBe('Gravação agendada de Nova FM iniciada em segundo plano.');
  });

  it('a refused start shows the backend text and changes nothing but the selection', async () => {
    const { s, backend, recorder, notices } = setup();
    backend.failing.set('start_recording', 'O stream precisa usar um endereco http ou https.');
    await recorder.recordStation(station('nova'));
    expect(s.recording.value.active).toBe(false);
    expect(s.selectedId.value).toBe('nova');
    expect(notices).toEqual([{ text: 'O stream precisa usar um endereco http ou https.', kind: 'error' }]);
  });

  it('stopping keeps the file path, lists the new file and says it is saved', async () => {
    const { s, recorder, notices } = setup();
    await recorder.recordStation(station('nova', 'Nova FM'), { id: 'schedule-1', endTime: '23:00', endsAt: 0 });
    await recorder.finishRecording();
    expect(s.recording.value).toEqual({
      active: false,
      startedAt: null,
      filePath: '/rec/Nova FM - 1.mp3',
      radioName: null,
      scheduled: false,
    });
    expect(s.activeSchedule.value).toBeNull();
    expect(s.recordings.value.map((r) => r.path)).toEqual(['/rec/Nova FM - 1.mp3']);
    expect(notices.at(-1)).toEqual({ text: T.finished, kind: 'success' });
  });

  it('a stop that finds no audio says nothing was recorded and keeps no path to the removed file', async () => {
    const { s, backend, recorder, notices } = setup();
    await recorder.recordStation(station('nova', 'Nova FM'));
    backend.audioArrives = false;
    await recorder.finishRecording();
    expect(s.recording.value).toEqual({ active: false, startedAt: null, filePath: null, radioName: null, scheduled: false });
    expect(s.recordings.value).toEqual([]);
    expect(notices.at(-1)).toEqual({ text: 'Nenhum áudio chegou da rádio; nada foi gravado.', kind: 'warning' });
  });

  it('a failed stop leaves the recording active so the user can try again', async () => {
    const { s, backend, recorder, notices } = setup();
    await recorder.recordStation(station('nova'), { id: 'schedule-1', endTime: '23:00', endsAt: 0 });
    backend.failing.set('stop_recording', 'Falha ao finalizar o arquivo MP3: broken pipe');
    await recorder.finishRecording();
    expect(s.recording.value.active).toBe(true);
    expect(s.activeSchedule.value).not.toBeNull();
    expect(notices.at(-1)).toEqual({ text: 'Falha ao finalizar o arquivo MP3: broken pipe', kind: 'error' });
  });

  it('in demonstration mode simulates the recording without any command', async () => {
    const { s, backend, recorder, notices } = setup({ demo: true });
    s.settings.value = { ...s.settings.value, folder: 'Downloads\\Ondalume' };
    await recorder.recordStation(station('nova', 'Nova FM'));
    expect(s.recording.value.filePath).toBe('~/Downloads/Ondalume/Nova FM.mp3');
    expect(s.recording.value.active).toBe(true);
    await recorder.finishRecording();
    expect(s.recording.value.active).toBe(false);
    expect(backend.calls).toEqual([]);
    expect(notices.map((n) => n.text)).toEqual([T.demoRecording, T.finished]);
  });
});

describe('the recordings list', () => {
  it('is read at start-up and again whenever the folder changes', async () => {
    const { s, backend } = setup();
    s.settings.value = { ...s.settings.value, anonymousStatisticsEnabled: true };
    s.settings.value = { ...s.settings.value, folder: '/other' };
    await flush();
    expect(backend.named('list_recordings').map((c) => c.args.outputDir)).toEqual(['/rec', '/other']);
  });

  it('empties silently when listing fails', async () => {
    const { s, backend, recorder, notices } = setup();
    s.recordings.value = [{ name: 'a.mp3', path: '/rec/a.mp3', size: 1, modifiedAt: '' }];
    backend.failing.set('list_recordings', 'Nao foi possivel ler a pasta de gravacoes: denied');
    await recorder.refreshRecordings();
    expect(s.recordings.value).toEqual([]);
    expect(notices).toEqual([]);
  });

  it('stops playback of a file that disappeared from the folder', async () => {
    const { backend, recorder, events } = setup({ playing: '/rec/gone.mp3' });
    backend.files = [{ name: 'kept.mp3', path: '/rec/kept.mp3', size: 1, modifiedAt: '' }];
    await recorder.refreshRecordings();
    expect(events).toEqual(['stop playback; deletes so far: 0']);
  });
});

describe('deleting a recording', () => {
  const item = { name: 'Nova FM - 1.mp3', path: '/rec/Nova FM - 1.mp3', size: 10, modifiedAt: '' };

  it('asks first, stops its playback before deleting, then relists and confirms', async () => {
    const { s, backend, recorder, events, notices } = setup({ playing: item.path });
    backend.files = [item];
    await recorder.deleteRecording(item);
    expect(events).toEqual([
      'confirm Excluir a gravação “Nova FM - 1.mp3”? Esta ação não pode ser desfeita.',
      'stop playback; deletes so far: 0',
    ]);
    expect(backend.named('delete_recording')[0].args).toEqual({ inputPath: item.path });
    expect(s.recordings.value).toEqual([]);
    expect(notices.at(-1)).toEqual({ text: T.deleted, kind: 'success' });
  });

  it('does nothing when declined, nor for the file being recorded', async () => {
    const declined = setup({ confirm: false });
    await declined.recorder.deleteRecording(item);
    expect(declined.backend.named('delete_recording')).toEqual([]);

    const recording = setup();
    recording.s.recording.value = { ...recording.s.recording.value, active: true, filePath: item.path };
    await recording.recorder.deleteRecording(item);
    expect(recording.events).toEqual([]);
    expect(recording.backend.named('delete_recording')).toEqual([]);
  });

  it('takes the file of the recording just stopped at once', async () => {
    const { s, backend, recorder } = setup();
    await recorder.recordStation(station('nova', 'Nova FM'));
    await recorder.finishRecording();
    const [made] = s.recordings.value;
    await recorder.deleteRecording(made);
    expect(backend.named('delete_recording')[0].args).toEqual({ inputPath: made.path });
  });

  it('reports a refused delete with the backend text', async () => {
    const { backend, recorder, notices } = setup();
    backend.failing.set('delete_recording', 'Não foi possível excluir a gravação: Permission denied');
    await recorder.deleteRecording(item);
    expect(notices).toEqual([{ text: 'Não foi possível excluir a gravação: Permission denied', kind: 'error' }]);
  });
});

describe('the recordings folder', () => {
  it('opens through the backend and reports its failure', async () => {
    const { backend, recorder, notices } = setup();
    await recorder.openFolder();
    backend.failing.set('open_recordings_folder', 'Nao foi possivel abrir a pasta: not found');
    await recorder.openFolder();
    expect(backend.named('open_recordings_folder').map((c) => c.args)).toEqual([{ outputDir: '/rec' }, { outputDir: '/rec' }]);
    expect(notices).toEqual([{ text: 'Nao foi possivel abrir a pasta: not found', kind: 'error' }]);
  });

  it('takes a picked folder and keeps the old one when the picker is cancelled', async () => {
    const { s, backend, recorder } = setup();
    await recorder.chooseRecordingsFolder();
    expect(s.settings.value.folder).toBe('/rec');
    backend.picked = '/home/ana/Radio';
    await recorder.chooseRecordingsFolder();
    expect(s.settings.value.folder).toBe('/home/ana/Radio');
  });

  it('only explains in demonstration mode', async () => {
    const { recorder, notices } = setup({ demo: true });
    await recorder.openFolder();
    await recorder.chooseRecordingsFolder();
    expect(notices.map((n) => n.text)).toEqual([T.demoOpenFolder, T.demoChooseFolder]);
  });
});

describe('watching the file being recorded', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('reads its size every 10 s without touching the shown list, and warns after 30 s without growth', async () => {
    const { s, backend, recorder } = setup();
    await vi.advanceTimersByTimeAsync(0);
    await recorder.recordStation(station('nova', 'Nova FM'));
    const shown = s.recordings.value;
    const file = backend.files[0];

    for (let i = 1; i <= 3; i++) {
      file.size = i * 240_000;
      await vi.advanceTimersByTimeAsync(10_000);
    }
    expect(recorder.growth.value?.size).toBe(720_000);
    expect(recorder.stalled(Date.now())).toBe(false);
    expect(s.recordings.value).toBe(shown);

    await vi.advanceTimersByTimeAsync(STALL_MS - 10_000);
    expect(recorder.stalled(Date.now())).toBe(false);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(recorder.stalled(Date.now())).toBe(true);

    await recorder.finishRecording();
    const polls = backend.named('list_recordings').length;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(backend.named('list_recordings').length).toBe(polls);
    expect(recorder.growth.value).toBeNull();
  });
});

describe('a recording the backend runs or ends by itself', () => {
  it('a page loaded while the backend records shows that recording with its true start', async () => {
    const { s, backend, recorder } = setup();
    backend.running = { path: '/rec/Nova FM - 1.mp3', radioName: 'Nova FM', streamUrl: 'http://x/', startedAt: 1_700_000_000_000 };
    await recorder.showRunningRecording();
    expect(s.recording.value).toEqual({ active: true, startedAt: 1_700_000_000_000, filePath: '/rec/Nova FM - 1.mp3', radioName: 'Nova FM', scheduled: false });
    await recorder.finishRecording();
    expect(backend.named('stop_recording').length).toBe(1);
    expect(s.recording.value.active).toBe(false);
  });

  it('a scheduled recording shown after a reload keeps its schedule, and its end', async () => {
    const store = new MemoryStore();
    const first = setup({ store });
    await first.recorder.recordStation(station('nova', 'Nova FM'), { id: 'schedule-1', endTime: '23:00', endsAt: 42 });
    const later = setup({ store });
    later.backend.running = { path: first.s.recording.value.filePath, radioName: 'Nova FM', startedAt: 1 };
    await later.recorder.showRunningRecording();
    expect(later.s.recording.value.scheduled).toBe(true);
    expect(later.s.activeSchedule.value).toEqual({ id: 'schedule-1', endTime: '23:00', endsAt: 42 });
    await later.recorder.finishRecording();
    expect(store.getItem(ACTIVE_SCHEDULE_KEY)).toBeNull();
  });

  it('nothing running, or an unreadable answer, shows nothing', async () => {
    for (const answer of [null, 'x', { radioName: 'Sem caminho' }]) {
      const { s, backend, recorder } = setup();
      backend.running = answer;
      await recorder.showRunningRecording();
      expect(s.recording.value.active).toBe(false);
    }
  });

  it('an end reported by the backend clears the indicator, relists and shows why', async () => {
    const { s, backend, recorder, notices } = setup();
    await recorder.recordStation(station('nova', 'Nova FM'), { id: 'schedule-1', endTime: '23:00', endsAt: 0 });
    const path = s.recording.value.filePath;
    backend.files = [];
    await recorder.recordingEnded({ path, message: 'A gravacao de Nova FM parou: Server returned 404 Not Found' });
    expect(s.recording.value.active).toBe(false);
    expect(s.activeSchedule.value).toBeNull();
    expect(backend.named('list_recordings').length).toBeGreaterThan(1);
    expect(notices.at(-1)).toEqual({ text: 'A gravacao de Nova FM parou: Server returned 404 Not Found', kind: 'error' });
  });

  it('an end reported before the start has answered leaves no running indicator', async () => {
    const { s, backend, recorder, notices } = setup();
    backend.onStart = (path) => void recorder.recordingEnded({ path, message: 'A gravacao de Nova FM parou sem gravar nenhum audio: falhou' });
    await recorder.recordStation(station('nova', 'Nova FM'));
    expect(s.recording.value.active).toBe(false);
    expect(notices.map((n) => n.kind)).toEqual(['error']);
  });
});
