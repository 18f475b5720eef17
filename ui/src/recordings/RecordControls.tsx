import { CircleStop } from 'lucide-preact';
import { useApp } from '../app/context';
import { finishRecording, formatElapsed, recordStation } from './recording';
import './RecordControls.css';

export function RecordButton() {
  const app = useApp();
  const rec = app.state.recording.value;
  const station = app.state.currentStation.value;
  if (rec.active) {
    const name = rec.radioName ?? 'rádio';
    return (
      <button type="button" class="record-btn active" title={`Parar gravação de ${name}`} aria-label={`Parar gravação de ${name}`} onClick={() => void finishRecording(app)}>
        <CircleStop size={20} aria-hidden="true" />
      </button>
    );
  }
  return (
    <button
      type="button"
      class="record-btn"
      title="Gravar agora"
      aria-label="Gravar agora"
      disabled={!station}
      onClick={() => station && void recordStation(app, station)}
    >
      <span class="record-dot" />
    </button>
  );
}

/** The running recording's line above the transport; the only part of the bar the clock moves. */
export function RecordingIndicator() {
  const app = useApp();
  const rec = app.state.recording.value;
  if (!rec.active) return null;
  const name = rec.radioName ?? 'rádio';
  return (
    <div class="recording-indicator" title={`Gravando ${name}`}>
      <span class="pulse-dot" />
      GRAVANDO {rec.radioName ?? 'RÁDIO'} · {formatElapsed(rec.startedAt, app.state.clock.value)}
    </div>
  );
}
