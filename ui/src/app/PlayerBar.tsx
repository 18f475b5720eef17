import { AlarmClock, ExternalLink, LoaderCircle, Pause, Play, Volume2, VolumeX } from '../icons';
import { IconButton } from '../components/IconButton';
import { useApp } from '../core/context';
import { StationLogo } from '../stations/StationLogo';
import { MiniPlayerButton } from '../mini/MiniPlayerButton';
import { RecordButton, RecordingIndicator } from '../recordings/RecordControls';
import { normalizeWebsiteUrl } from '../stations/directory';
import { AWAITING_ADDRESS_LINE, formatLocation, hasStreamAddress } from '../stations/location';
import './PlayerBar.css';

export function PlayerBar() {
  const app = useApp();
  const s = app.state;
  const station = app.player.station.value;
  // the first frame keeps the bar's place until the catalogue names the station
  if (!station) return s.awaitingCatalogue.value ? <footer class="player-bar" /> : null;
  const { playing, loading, volume, status } = s.live;
  const muted = volume.value === 0;
  // a built-in station waits for the directory to give it an address: nothing to play yet
  const playable = hasStreamAddress(station);
  // stored entries are not trusted to carry only web addresses
  const site = normalizeWebsiteUrl(station.websiteUrl);
  return (
    <footer class="player-bar" aria-label="Player">
      <div class="now-playing">
        <StationLogo key={station.id} radio={station} size={58} />
        <div class="now-text">
          <span class="now-eyebrow ellipsis">
            {playing.value ? 'TOCANDO AGORA' : 'SELECIONADA'} · {formatLocation(station)}
          </span>
          <strong class="now-name ellipsis">{station.name}</strong>
          <span class="now-status ellipsis" data-role="status-line">
            {playable ? status.value : AWAITING_ADDRESS_LINE}
          </span>
        </div>
      </div>

      <div class="transport">
        <RecordingIndicator />
        <RecordButton />
        <IconButton class="play-btn" label={playing.value ? 'Pausar' : 'Ouvir'} disabled={!playable} onClick={() => app.player.togglePlayback()}>
          {loading.value ? (
            <LoaderCircle size={22} class="spin" aria-hidden="true" />
          ) : playing.value ? (
            <Pause size={22} fill="currentColor" aria-hidden="true" />
          ) : (
            <Play size={22} fill="currentColor" aria-hidden="true" />
          )}
        </IconButton>
        <IconButton class="icon-btn schedule-btn" label="Agendar gravação" onClick={() => (s.scheduleFormOpen.value = true)}>
          <AlarmClock size={19} aria-hidden="true" />
        </IconButton>
      </div>

      <div class="volume">
        <MiniPlayerButton />
        {site && (
          <a class="icon-btn" href={site} target="_blank" rel="noopener noreferrer" referrerpolicy="no-referrer" title="Abrir site da rádio" aria-label="Abrir site da rádio">
            <ExternalLink size={17} aria-hidden="true" />
          </a>
        )}
        <IconButton label={muted ? 'Ativar som' : 'Silenciar'} onClick={() => app.player.toggleMute()}>
          {muted ? <VolumeX size={18} aria-hidden="true" /> : <Volume2 size={18} aria-hidden="true" />}
        </IconButton>
        <input
          class="volume-slider"
          type="range"
          min={0}
          max={1}
          step={0.01}
          value={volume.value}
          aria-label="Volume"
          onInput={(e) => app.player.setVolume(Number(e.currentTarget.value))}
        />
        <span class="volume-value">{Math.round(volume.value * 100)}%</span>
      </div>
    </footer>
  );
}
