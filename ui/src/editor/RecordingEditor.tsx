import { LoaderCircle, Pause, Play, Scissors, X } from '../icons';
import { IconButton } from '../components/IconButton';
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { formatPlaybackTime } from './format';
import type { RecordingInfo } from '../shell/wire';
import { useDialogFocus } from '../components/useDialogFocus';
import { fieldSeconds, markerKeyTarget, MIN_GAP, ZOOM, zoomFactor } from './markers';
import { EditorSession, type EditorDeps } from './session';
import { SongList } from './SongList';
import { fetchSongMarkers, type SongMarker } from './songs';
import { loadWavesurfer, themeColors, WAVEFORM_HEIGHT, type WaveformLoader } from './waveform';
import './RecordingEditor.css';

export interface RecordingEditorProps extends EditorDeps {
  file: RecordingInfo;
  /** the shell's address of the file */
  url: string;
  onClose(): void;
  loader?: WaveformLoader;
  loadSongs?: (path: string) => Promise<SongMarker[]>;
}

/**
 * Puts the marker's value back into its field after a change: a clamped or refused entry would
 * otherwise keep the typed text, since the marker (and so the field's rendered value) may not
 * have changed at all.
 */
function showMarker(field: HTMLInputElement, seconds: number): void {
  field.value = seconds.toFixed(1);
}

/**
 * A selection handle for the keyboard: the marker's time, which the arrow keys move (Shift for
 * larger steps) and a screen reader reads as "Início: 00:12".
 */
function MarkerHandle({ label, value, duration, onMove }: { label: string; value: number; duration: number; onMove(v: number): void }) {
  const text = formatPlaybackTime(value);
  return (
    <b
      class="marker-handle"
      role="slider"
      tabIndex={duration > 0 ? 0 : -1}
      aria-label={`${label} da seleção`}
      aria-valuemin={0}
      aria-valuemax={duration}
      aria-valuenow={Math.round(value * 10) / 10}
      aria-valuetext={`${label}: ${text}`}
      aria-disabled={duration === 0}
      onKeyDown={(e) => {
        const next = duration > 0 ? markerKeyTarget(e.key, e.shiftKey, value, duration) : null;
        if (next === null) return;
        e.preventDefault();
        onMove(next);
      }}
    >
      {text}
    </b>
  );
}

export function RecordingEditor({
  file,
  url,
  onClose,
  loader = loadWavesurfer,
  loadSongs = fetchSongMarkers,
  ...deps
}: RecordingEditorProps) {
  const session = useMemo(() => new EditorSession(file, deps), [file.path]);
  const frame = useRef<HTMLDivElement>(null);
  const audio = useRef<HTMLAudioElement>(null);
  const dialog = useDialogFocus<HTMLElement>(onClose);

  useEffect(() => {
    if (audio.current) session.attachAudio(audio.current);
    const container = frame.current;
    if (container)
      loader(container, { url, size: file.size }, themeColors(), session.waveformEvents, () => !session.closed).then(
        (w) => w && (session.closed ? w.destroy() : session.attachWaveform(w)),
        () => session.waveformFailed(),
      );
    void loadSongs(file.path).then((songs) => session.setSongs(songs));
    return () => session.close();
  }, [session]);

  const { duration, position, start, end, zoom, previewing, saving, error } = session;
  const d = duration.value;
  const valid = session.valid;
  return (
    <div
      class="modal-backdrop"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <section ref={dialog} class="modal wide editor" role="dialog" aria-modal="true" aria-label="Cortar gravação" tabIndex={-1}>
        <header class="modal-header">
          <div class="editor-heading">
            <span class="eyebrow">EDIÇÃO NÃO DESTRUTIVA</span>
            <h2>Cortar gravação</h2>
            <span class="editor-file ellipsis">{file.name}</span>
          </div>
          <IconButton label="Fechar" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </IconButton>
        </header>

        <div
          class="waveform-frame"
          ref={frame}
          style={{ minHeight: `${WAVEFORM_HEIGHT}px` }}
          data-role="waveform"
          data-ready={session.ready.value ? 'true' : 'false'}
        />
        <audio
          ref={audio}
          src={url}
          preload="metadata"
          hidden
          onLoadedMetadata={() => session.audioMetadata()}
          onTimeUpdate={() => session.audioTime()}
          onPlay={() => session.audioPlaying(true)}
          onPause={() => session.audioPlaying(false)}
        />

        <SongList session={session} />

        <div class="editor-time">
          <b>{formatPlaybackTime(position.value)}</b> de {formatPlaybackTime(d)}
        </div>

        <label class="editor-zoom">
          <span>Zoom da forma de onda</span>
          <input
            type="range"
            min={ZOOM.min}
            max={ZOOM.max}
            step={1}
            value={zoom.value}
            aria-label="Zoom da forma de onda"
            onInput={(e) => session.setZoom(Number(e.currentTarget.value))}
          />
          <span class="zoom-factor">{zoomFactor(zoom.value)}</span>
        </label>

        <div class="editor-markers">
          <div class="marker">
            <span class="eyebrow">INÍCIO</span>
            <MarkerHandle label="Início" value={start.value} duration={d} onMove={(v) => session.setStart(v)} />
            <button type="button" class="btn" disabled={d === 0} onClick={() => session.markStart()}>
              Marcar aqui
            </button>
          </div>
          <div class="marker">
            <span class="eyebrow">FIM</span>
            <MarkerHandle label="Fim" value={end.value} duration={d} onMove={(v) => session.setEnd(v)} />
            <button type="button" class="btn" disabled={d === 0} onClick={() => session.markEnd()}>
              Marcar aqui
            </button>
          </div>
        </div>

        <div class="editor-fine">
          <label class="field">
            Início
            <input
              type="number"
              min={0}
              max={Math.max(0, end.value - MIN_GAP)}
              step={0.1}
              value={start.value.toFixed(1)}
              onChange={(e) => {
                session.setStart(fieldSeconds(e.currentTarget));
                showMarker(e.currentTarget, session.start.value);
              }}
            />
          </label>
          <label class="field">
            Fim
            <input
              type="number"
              min={Math.min(d, start.value + MIN_GAP)}
              max={d > 0 ? d : undefined}
              step={0.1}
              value={end.value.toFixed(1)}
              onChange={(e) => {
                session.setEnd(fieldSeconds(e.currentTarget));
                showMarker(e.currentTarget, session.end.value);
              }}
            />
          </label>
          <span class="editor-length">
            Duração do trecho: <b>{formatPlaybackTime(Math.max(0, end.value - start.value))}</b>
          </span>
        </div>

        <p class="editor-note">
          O arquivo original permanece intacto. O novo MP3 será salvo na mesma pasta, com “- editado” no nome.
        </p>
        {error.value && (
          <p class="editor-error" role="alert">
            {error.value}
          </p>
        )}

        <footer class="modal-footer">
          <button type="button" class="btn" disabled={!valid} onClick={() => session.togglePreview()}>
            {previewing.value ? <Pause size={17} aria-hidden="true" /> : <Play size={17} aria-hidden="true" />}
            {previewing.value ? 'Pausar prévia' : 'Prévia do trecho'}
          </button>
          <button type="button" class="btn btn-primary" disabled={!valid || saving.value} onClick={() => void session.save()}>
            {saving.value ? <LoaderCircle size={17} class="spin" aria-hidden="true" /> : <Scissors size={17} aria-hidden="true" />}
            {saving.value ? 'Salvando' : 'Salvar cópia editada'}
          </button>
        </footer>
      </section>
    </div>
  );
}
