import { signal } from '@preact/signals';
import type { LivePlayer } from './livePlayer';

export const DEFAULT_VOLUME = 0.72;
export const LIVE_NOW = 'Ao vivo agora';

/** The live player's state, as the player bar and the mini player show it. */
export function playerState() {
  return {
    live: {
      playing: signal(false),
      loading: signal(false),
      unavailable: signal(false),
      volume: signal(DEFAULT_VOLUME),
      lastAudibleVolume: signal(DEFAULT_VOLUME),
      status: signal(LIVE_NOW),
    },
  };
}

type PlayerState = ReturnType<typeof playerState>;
declare module '../core/context' {
  interface AppState extends PlayerState {}
  interface AppContext {
    player: LivePlayer;
  }
}
