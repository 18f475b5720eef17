// The recording features of one main window: the recorder, the playback of recordings through
// the page's second audio element and the editor's target. Built on first use, so the player bar
// can render before the start-up tasks run.

import { computed, type ReadonlySignal, type Signal } from '@preact/signals';
import type { AppContext } from '../core/context';
import { useApp } from '../core/context';
import type { StartupTask } from '../core/views';
import { playerHooks } from '../player/hooks';
import { errorText, fileUrl, invoke, isDesktopShell, listen, pickFolder } from '../shell/bridge';
import { RecordingPlayer } from './playback';
import { Recorder, type RecordingBackend } from './recorder';
import type { RecordingInfo } from './types';

export interface RecordingFeature {
  recorder: Recorder;
  player: RecordingPlayer;
  /** the recording open in the editor, or null */
  editing: Signal<RecordingInfo | null>;
  /** path of the recording loaded for playback; changes far less often than the position */
  playbackPath: ReadonlySignal<string | null>;
  audio: HTMLAudioElement | null;
}

const features = new WeakMap<AppContext, RecordingFeature>();

function shellBackend(): RecordingBackend | null {
  return isDesktopShell() ? { invoke, pickFolder } : null;
}

function playbackElement(): HTMLAudioElement | null {
  if (typeof document === 'undefined') return null;
  const audio = document.createElement('audio');
  audio.id = 'recording-audio';
  audio.preload = 'metadata';
  audio.hidden = true;
  document.body.appendChild(audio);
  return audio;
}

export function recordingFeature(app: AppContext): RecordingFeature {
  const existing = features.get(app);
  if (existing) return existing;
  const s = app.state;
  const audio = playbackElement();
  const player = new RecordingPlayer(s, {
    audio: () => audio,
    fileUrl: isDesktopShell() ? fileUrl : null,
    notify: app.notices.showNotice,
    pauseLive: (line) => app.player.pauseForRecording(line),
  });
  const recorder = new Recorder(s, {
    backend: shellBackend(),
    notify: app.notices.showNotice,
    confirm: (text) => window.confirm(text),
    now: () => Date.now(),
    errorText,
    store: app.store,
    playbackPath: () => s.playback.value.path,
    stopRecordingPlayback: () => player.stop(),
  });
  const feature: RecordingFeature = {
    recorder,
    player,
    editing: s.editing,
    playbackPath: computed(() => s.playback.value.path),
    audio,
  };
  features.set(app, feature);
  return feature;
}

export function useRecording(): RecordingFeature {
  return recordingFeature(useApp());
}

/**
 * Connects playback to the live player; in the desktop application also shows a recording that
 * already runs and follows recordings that end by themselves.
 */
export const recordingStartup: StartupTask = (app) => {
  const f = recordingFeature(app);
  playerHooks.stopRecordingPlayback = () => f.player.stop();
  const detach = f.audio ? f.player.attach(f.audio) : () => {};
  let disposed = false;
  let stopListening = () => {};
  if (isDesktopShell()) {
    void listen('recording-ended', (payload) => void f.recorder.recordingEnded(payload)).then(
      (off) => (disposed ? off() : (stopListening = off)),
      () => {},
    );
    void f.recorder.showRunningRecording();
  }
  return () => {
    disposed = true;
    stopListening();
    detach();
    f.recorder.dispose();
  };
};
