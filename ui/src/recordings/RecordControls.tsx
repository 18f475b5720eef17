import { CircleStop, TriangleAlert } from '../icons';
import { IconButton } from '../components/IconButton';
import { useApp } from '../core/context';
import { hasStreamAddress } from '../stations/location';
import { useRecording } from './feature';
import { formatElapsed } from './format';
import { RECORDING_TEXTS as T } from './texts';
import './RecordControls.css';

export function RecordButton() {
  const app = useApp();
  const { recorder } = useRecording();
  const rec = app.state.recording.value;
  // the station heard, which a sync may have taken out of the list meanwhile
  const station = app.player.station.value;
  if (rec.active) {
    const label = `Parar gravação de ${rec.radioName ?? 'rádio'}`;
    return (
      <IconButton class="record-btn active" label={label} onClick={() => void recorder.finishRecording()}>
        <CircleStop size={20} aria-hidden="true" />
      </IconButton>
    );
  }
  return (
    <IconButton class="record-btn" label="Gravar agora" disabled={!station || !hasStreamAddress(station)} onClick={() => station && void recorder.recordStation(station)}>
      <span class="record-dot" />
    </IconButton>
  );
}

/** The running recording's line above the transport; the only part of the bar the clock moves. */
export function RecordingIndicator() {
  const app = useApp();
  const { recorder } = useRecording();
  const rec = app.state.recording.value;
  if (!rec.active) return null;
  const now = app.state.clock.value;
  const stalled = recorder.stalled(now);
  return (
    <div
      class={stalled ? 'recording-indicator stalled' : 'recording-indicator'}
      title={stalled ? T.stalled : `Gravando ${rec.radioName ?? 'rádio'}`}
      data-role="recording-indicator"
    >
      {stalled ? <TriangleAlert size={12} aria-hidden="true" /> : <span class="pulse-dot" />}
      GRAVANDO {rec.radioName ?? 'RÁDIO'} · {formatElapsed(rec.startedAt, now)}
      {stalled && <span class="stall-tag">· {T.stalledShort}</span>}
    </div>
  );
}
