// What the main window tells the mini player, and what the mini player asks of it. The two
// documents share no memory: state travels as "mini-player-state", controls come back through
// the backend as "mini-player-action".

import type { AppState } from '../core/context';
import { DEFAULT_VOLUME } from '../player/state';
import type { StepDirection } from '../player/livePlayer';
import type { RadioEntry } from '../stations/types';

export const MINI_STATE_EVENT = 'mini-player-state';
export const MINI_ACTION_EVENT = 'mini-player-action';
export const UNREACHABLE_LINE = 'Não foi possível acessar o player';

export interface MiniPlayerState {
  name: string;
  logo: string;
  metadata: string;
  playing: boolean;
  loading: boolean;
  volume: number;
}


/** Shown by the mini window until the main window's first state arrives. */
export const INITIAL_MINI_STATE: MiniPlayerState = {
  name: 'Ondalume',
  logo: '',
  metadata: 'Selecione uma rádio',
  playing: false,
  loading: false,
  volume: DEFAULT_VOLUME,
};

/** `station` is the player's station: the one heard, which a sync may have taken out of the list. */
export function miniStateOf(s: AppState, station: RadioEntry | null): MiniPlayerState {
  return {
    name: station ? station.name : 'Ondalume',
    logo: station?.logo ?? '',
    metadata: s.live.status.value,
    playing: s.live.playing.value,
    loading: s.live.loading.value,
    volume: s.live.volume.value,
  };
}

/** A received payload, each field checked on its own against the initial state. */
export function readMiniState(payload: unknown): MiniPlayerState {
  const p = payload && typeof payload === 'object' ? (payload as Record<string, unknown>) : {};
  const text = (v: unknown, d: string) => (typeof v === 'string' ? v : d);
  const flag = (v: unknown) => v === true;
  const volume = typeof p.volume === 'number' && Number.isFinite(p.volume) ? Math.min(1, Math.max(0, p.volume)) : INITIAL_MINI_STATE.volume;
  return {
    name: text(p.name, INITIAL_MINI_STATE.name),
    logo: text(p.logo, ''),
    metadata: text(p.metadata, ''),
    playing: flag(p.playing),
    loading: flag(p.loading),
    volume,
  };
}

/** The mute button: silence when audible, else back to the default volume (not the last one). */
export function muteTarget(shownVolume: number): number {
  return shownVolume > 0 ? 0 : DEFAULT_VOLUME;
}

export interface MiniActionTarget {
  publish(): void;
  togglePlayback(): void;
  stopPlayback(): void;
  stepStation(direction: StepDirection): void;
  setVolume(v: number): void;
}

/** The main window's answer to a relayed control; always acts on the state of the moment. */
export function handleMiniAction(target: MiniActionTarget, action: unknown, value: unknown): void {
  switch (action) {
    case 'snapshot':
      return target.publish();
    case 'toggle':
      return target.togglePlayback();
    case 'volume':
      if (typeof value === 'number' && Number.isFinite(value)) target.setVolume(Math.min(1, Math.max(0, value)));
      return;
    case 'stop':
      return target.stopPlayback();
    case 'next':
    case 'previous':
      return target.stepStation(action);
  }
}
