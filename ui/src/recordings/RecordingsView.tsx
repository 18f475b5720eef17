import { FileAudio, FolderOpen, LoaderCircle, Mic, Pause, Play, RefreshCw, Scissors, Trash2, TriangleAlert, Volume2 } from '../icons';
import { IconButton } from '../components/IconButton';
import { useApp } from '../core/context';
import { EmptyState } from '../components/EmptyState';
import { PageHeader } from '../components/PageHeader';
import { MarkerCount } from '../editor/MarkerCount';
import { memo } from 'preact/compat';
import { useRef } from 'preact/hooks';
import { useRecording, type RecordingFeature } from './feature';
import { lockedPath } from './recorder';
import { formatPlaybackTime } from '../editor/format';
import { formatElapsed, formatFileSize } from './format';
import { CONTROLS_HEIGHT, listWindow, ROW_GAP, ROW_HEIGHT } from './listLayout';
import { RECORDING_TEXTS as T } from './texts';
import { shownFolder } from './folder';
import type { RecordingInfo } from './types';
import { useViewport } from '../components/useViewport';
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

function PlaybackControls({ feature }: { feature: RecordingFeature }) {
  const app = useApp();
  const playback = app.state.playback.value;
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
        value={app.state.playbackVolume.value}
        aria-label="Volume da gravação"
        onInput={(e) => feature.player.setVolume(Number(e.currentTarget.value))}
      />
    </div>
  );
}

/** The play button; only the current row's follows the playback state. */
function PlayButton({ item, feature, current }: { item: RecordingInfo; feature: RecordingFeature; current: boolean }) {
  const app = useApp();
  const playback = current ? app.state.playback.value : null;
  const playing = playback?.playing === true;
  return (
    <IconButton class="play-small" label={playing ? 'Pausar gravação' : 'Ouvir gravação'} onClick={() => void feature.player.toggle(item)}>
      {playback?.loading ? (
        <LoaderCircle size={17} class="spin" aria-hidden="true" />
      ) : playing ? (
        <Pause size={17} fill="currentColor" aria-hidden="true" />
      ) : (
        <Play size={17} fill="currentColor" aria-hidden="true" />
      )}
    </IconButton>
  );
}

interface RowProps {
  item: RecordingInfo;
  feature: RecordingFeature;
  current: boolean;
  locked: boolean;
}

// Rows re-render only when their own item, current flag or lock changes: with thousands of
// recordings, position updates during playback must not touch the others.
const RecordingRow = memo(function RecordingRow({ item, feature, current, locked }: RowProps) {
  return (
    <li
      class={current ? 'recording-row current' : 'recording-row'}
      style={{ height: `${ROW_HEIGHT + (current ? CONTROLS_HEIGHT : 0)}px` }}
      data-path={item.path}
    >
      <div class="recording-main">
        <FileAudio size={22} aria-hidden="true" class="recording-icon" />
        <div class="recording-text">
          <strong class="ellipsis">{item.name}</strong>
          <span>
            {item.modifiedAt} · {formatFileSize(item.size)}
            <MarkerCount item={item} />
          </span>
        </div>
        <IconButton
          label="Cortar e salvar uma cópia"
          disabled={locked}
          onClick={() => {
            feature.player.stop();
            feature.editing.value = item;
          }}
        >
          <Scissors size={17} aria-hidden="true" />
        </IconButton>
        <IconButton label="Excluir gravação" disabled={locked} onClick={() => void feature.recorder.deleteRecording(item)}>
          <Trash2 size={17} aria-hidden="true" />
        </IconButton>
        <PlayButton item={item} feature={feature} current={current} />
      </div>
      {current && <PlaybackControls feature={feature} />}
    </li>
  );
});

function RecordingList({ list, feature, currentPath, lockedPath }: {
  list: RecordingInfo[];
  feature: RecordingFeature;
  currentPath: string | null;
  lockedPath: string | null;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const vp = useViewport(ref);
  const current = currentPath === null ? -1 : list.findIndex((e) => e.path === currentPath);
  const { first, last, top, height } = listWindow(vp.offset, vp.height, list.length, current);
  return (
    <div ref={ref} class="recording-list" style={{ height: `${height}px` }} data-count={list.length}>
      <ul class="recording-rows" style={{ transform: `translateY(${top}px)`, gap: `${ROW_GAP}px` }}>
        {list.slice(first, last).map((item) => (
          <RecordingRow
            key={item.path}
            item={item}
            feature={feature}
            current={item.path === currentPath}
            locked={item.path === lockedPath}
          />
        ))}
      </ul>
    </div>
  );
}

export function RecordingsView() {
  const app = useApp();
  const feature = useRecording();
  const s = app.state;
  const list = s.recordings.value;
  const { active } = s.recording.value;
  const currentPath = feature.playbackPath.value;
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
        <RecordingList list={list} feature={feature} currentPath={currentPath} lockedPath={lockedPath(s.recording.value)} />
      ) : (
        !active && (
          <EmptyState icon={Mic} title="Nenhuma gravação encontrada" text={`Os arquivos serão salvos em ${shownFolder(s.settings.value.folder)}.`} />
        )
      )}
    </div>
  );
}
