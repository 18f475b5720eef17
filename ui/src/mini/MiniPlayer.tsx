import { ExternalLink, LoaderCircle, Pause, Pin, Play, Radio, SkipBack, SkipForward, Square, Volume2, VolumeX, X } from '../icons';
import { IconButton } from '../components/IconButton';
import { useEffect, useState } from 'preact/hooks';
import { invoke, isDesktopShell, listen } from '../shell/bridge';
import {
  INITIAL_MINI_STATE,
  MINI_STATE_EVENT,
  muteTarget,
  readMiniState,
  UNREACHABLE_LINE,
  type MiniPlayerState,
} from './miniState';
import type { MiniAction } from '../shell/wire';
import './MiniPlayer.css';

function Logo({ logo }: { logo: string }) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [logo]);
  return (
    <div class="mini-logo">
      {logo === '' ? <Radio size={22} aria-hidden="true" /> : !failed && <img src={logo} alt="" onError={() => setFailed(true)} />}
    </div>
  );
}

/**
 * The mini window: it plays nothing itself. It shows the main window's last published state and
 * sends every control through the backend; what it shows changes only when the next state comes.
 */
export function MiniPlayer() {
  const [shown, setShown] = useState<MiniPlayerState>(INITIAL_MINI_STATE);
  const [pinned, setPinned] = useState(false);
  const [unreachable, setUnreachable] = useState(false);

  useEffect(() => {
    document.body.classList.add('mini-player-body');
    let off: (() => void) | undefined;
    let disposed = false;
    if (isDesktopShell()) {
      listen(MINI_STATE_EVENT, (payload) => {
        setShown(readMiniState(payload));
        setUnreachable(false);
      }).then(
        (o) => {
          if (disposed) return o();
          off = o;
          // subscribed first, so the main window's answer cannot be missed
          send('snapshot');
        },
        () => setUnreachable(true),
      );
    }
    return () => {
      disposed = true;
      off?.();
      document.body.classList.remove('mini-player-body');
    };
  }, []);

  function send(action: MiniAction, value: number | null = null): void {
    const call = isDesktopShell() ? invoke('mini_player_action', { action, value }) : Promise.reject(new Error('no shell'));
    call.catch(() => setUnreachable(true));
  }

  const { name, logo, metadata, playing, loading, volume } = shown;
  const muted = volume <= 0;
  return (
    <div class="mini-player">
      <header class="mini-header">
        <span class="mini-brand">ONDALUME</span>
        <div class="mini-window-buttons">
          <IconButton
            class={pinned ? 'mini-icon pinned' : 'mini-icon'}
            aria-pressed={pinned}
            label={pinned ? 'Desafixar mini player' : 'Manter sempre visível'}
            onClick={() => {
              send('pin', pinned ? 0 : 1);
              setPinned(!pinned);
            }}
          >
            <Pin size={15} aria-hidden="true" />
          </IconButton>
          <IconButton class="mini-icon" label="Abrir janela principal" onClick={() => send('open')}>
            <ExternalLink size={15} aria-hidden="true" />
          </IconButton>
          <IconButton class="mini-icon" label="Fechar mini player" onClick={() => send('hide')}>
            <X size={15} aria-hidden="true" />
          </IconButton>
        </div>
      </header>
      <div class="mini-station">
        <Logo logo={logo} />
        <div class="mini-texts">
          <strong class="mini-name">{name}</strong>
          <span class="mini-metadata" data-role="mini-metadata">{unreachable ? UNREACHABLE_LINE : metadata}</span>
        </div>
      </div>
      <footer class="mini-footer">
        <div class="mini-controls">
          <IconButton class="mini-icon" label="Rádio anterior" onClick={() => send('previous')}>
            <SkipBack size={16} aria-hidden="true" />
          </IconButton>
          <IconButton
            class="mini-play"
            label={playing ? 'Pausar' : 'Reproduzir'}
            data-state={loading ? 'loading' : playing ? 'playing' : 'idle'}
            onClick={() => send('toggle')}
          >
            {loading ? <LoaderCircle size={18} class="spin" aria-hidden="true" /> : playing ? <Pause size={18} aria-hidden="true" /> : <Play size={18} aria-hidden="true" />}
          </IconButton>
          <IconButton class="mini-icon" label="Parar rádio" onClick={() => send('stop')}>
            <Square size={14} aria-hidden="true" />
          </IconButton>
          <IconButton class="mini-icon" label="Próxima rádio" onClick={() => send('next')}>
            <SkipForward size={16} aria-hidden="true" />
          </IconButton>
        </div>
        <div class="mini-volume">
          <IconButton class="mini-icon" label={muted ? 'Ativar som' : 'Silenciar'} onClick={() => send('volume', muteTarget(volume))}>
            {muted ? <VolumeX size={16} aria-hidden="true" /> : <Volume2 size={16} aria-hidden="true" />}
          </IconButton>
          <input
            type="range"
            min={0}
            max={1}
            step={0.01}
            value={volume}
            aria-label="Volume"
            onInput={(e) => send('volume', Number(e.currentTarget.value))}
          />
          <span class="mini-percent" data-role="mini-volume">{Math.round(volume * 100)}%</span>
        </div>
      </footer>
    </div>
  );
}
