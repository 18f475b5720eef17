import { FileAudio, FolderOpen, LoaderCircle, Mic, Pause, Play, RefreshCw, Scissors, Trash2, TriangleAlert, Volume2 } from 'lucide-preact';
import { useApp } from '../app/context';
import { EmptyState } from '../components/EmptyState';
import { PageHeader } from '../components/PageHeader';
import type { RecordingPlayback } from '../state/types';
import { useRecording, type RecordingFeature } from './feature';
import { formatElapsed, formatFileSize, formatPlaybackTime } from './format';
import { RECORDING_TEXTS as T } from './texts';
import type { RecordingInfo } from './types';
import './RecordingsView.css';

function RunningCard({ feature }: { feature: RecordingFeature }) {
  const app = useApp();
  const rec = app.state.recording.value;
  const now = app.state.clock.value;
  const growth = feature.recorder.growth.value;
  const stalled = feature.recorder.stalled(now);
  return (
    <section class={stalled ? 'running-card stalled' : 'running-card'} data-role="running-card">
      <span class="running-mic">
        <Mic size={22} aria-hidden="true" />
      </span>
      <div class="running-text">
        <span class="eyebrow">{rec.scheduled ? 'GRAVAÇÃO AGENDADA EM SEGUNDO PLANO' : 'GRAVAÇÃO EM ANDAMENTO'}</span>
        <strong>{rec.radioName ?? 'Rádio'}</strong>
        <span class="running-path ellipsis" title={rec.filePath ?? ''}>
          {rec.filePath}
        </span>
        {stalled && (
          <span class="running-stall" role="alert">
            <TriangleAlert size={14} aria-hidden="true" /> {T.stalled}
          </span>
        )}
      </div>
      <div class="running-figures">
        <b>{formatElapsed(rec.startedAt, now)}</b>
        {growth?.size != null && <span data-role="running-size">{formatFileSize(growth.size)}</span>}
      </div>
    </section>
  );
}

function PlaybackControls({ playback, feature, volume }: { playback: RecordingPlayback; feature: RecordingFeature; volume: number }) {
  return (
    <div class="playback-line">
      <span class="playback-time">{formatPlaybackTime(playback.currentTime)}</span>
      <input
        type="range"
        min={0}
        max={playback.duration}
        step={0.1}
        value={Math.min(playback.currentTime, playback.duration)}
        disabled={playback.duration === 0}
        aria-label="Progresso da gravação"
        onInput={(e) => feature.player.seek(Number(e.currentTarget.value))}
      />
      <span class="playback-time">{formatPlaybackTime(playback.duration)}</span>
      <Volume2 size={16} aria-hidden="true" />
      <input
        class="playback-volume"
        type="range"
        min={0}
        max={1}
        step={0.01}
        value={volume}
        aria-label="Volume da gravação"
        onInput={(e) => feature.player.setVolume(Number(e.currentTarget.value))}
      />
    </div>
  );
}

function RecordingRow({ item, feature }: { item: RecordingInfo; feature: RecordingFeature }) {
  const app = useApp();
  const s = app.state;
  const playback = s.playback.value;
  const current = playback.path === item.path;
  const playing = current && playback.playing;
  const locked = item.path === s.recording.value.filePath;
  return (
    <li class={current ? 'recording-row current' : 'recording-row'} data-path={item.path}>
      <div class="recording-main">
        <FileAudio size={22} aria-hidden="true" class="recording-icon" />
        <div class="recording-text">
          <strong class="ellipsis">{item.name}</strong>
          <span>
            {item.modifiedAt} · {formatFileSize(item.size)}
          </span>
        </div>
        <button
          type="button"
          class="icon-btn"
          title="Cortar e salvar uma cópia"
          aria-label="Cortar e salvar uma cópia"
          disabled={locked}
          onClick={() => {
            feature.player.stop();
            feature.editing.value = item;
          }}
        >
          <Scissors size={17} aria-hidden="true" />
        </button>
        <button
          type="button"
          class="icon-btn"
          title="Excluir gravação"
          aria-label="Excluir gravação"
          disabled={locked}
          onClick={() => void feature.recorder.deleteRecording(item)}
        >
          <Trash2 size={17} aria-hidden="true" />
        </button>
        <button
          type="button"
          class="play-small"
          title={playing ? 'Pausar gravação' : 'Ouvir gravação'}
          aria-label={playing ? 'Pausar gravação' : 'Ouvir gravação'}
          onClick={() => void feature.player.toggle(item)}
        >
          {current && playback.loading ? (
            <LoaderCircle size={17} class="spin" aria-hidden="true" />
          ) : playing ? (
            <Pause size={17} fill="currentColor" aria-hidden="true" />
          ) : (
            <Play size={17} fill="currentColor" aria-hidden="true" />
          )}
        </button>
      </div>
      {current && <PlaybackControls playback={playback} feature={feature} volume={s.playbackVolume.value} />}
    </li>
  );
}

export function RecordingsView() {
  const app = useApp();
  const feature = useRecording();
  const s = app.state;
  const list = s.recordings.value as RecordingInfo[];
  const active = s.recording.value.active;
  return (
    <div class="recordings-view">
      <PageHeader eyebrow="ARQUIVOS" title="Gravações" subtitle="Ouça seus MP3 sem sair do Ondalume.">
        <button type="button" class="btn" onClick={() => void feature.recorder.refreshRecordings()}>
          <RefreshCw size={16} aria-hidden="true" />
          Atualizar
        </button>
        <button type="button" class="btn" onClick={() => void feature.recorder.openFolder()}>
          <FolderOpen size={16} aria-hidden="true" />
          Abrir pasta
        </button>
      </PageHeader>
      {active && <RunningCard feature={feature} />}
      {list.length > 0 ? (
        <ul class="recording-list">
          {list.map((item) => (
            <RecordingRow key={item.path} item={item} feature={feature} />
          ))}
        </ul>
      ) : (
        !active && (
          <EmptyState icon={Mic} title="Nenhuma gravação encontrada" text={`Os arquivos serão salvos em ${s.settings.value.folder}.`} />
        )
      )}
    </div>
  );
}
