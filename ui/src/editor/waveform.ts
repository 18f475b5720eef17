// The waveform view of the editor: wavesurfer.js and its regions plugin, fetched as their own
// modules only when an editor opens.

import { mp3Peaks, type Peaks } from './peaks';

export interface WaveformColors {
  wave: string;
  progress: string;
  cursor: string;
}

export interface WaveformEvents {
  ready(duration: number): void;
  time(seconds: number): void;
  play(): void;
  pause(): void;
  finish(): void;
  error(): void;
  /** an edge of the selection was dragged to a new place */
  regionUpdated(start: number, end: number): void;
}

/** What the editor asks of a waveform view. */
export interface Waveform {
  /** Places the one selection region (creating it on first use). */
  setRegion(start: number, end: number): void;
  /** Plays from the region's start on, past its end. */
  playRegion(): void;
  pause(): void;
  zoom(pxPerSecond: number): void;
  destroy(): void;
}

export type WaveformLoader = (
  container: HTMLElement,
  url: string,
  colors: WaveformColors,
  events: WaveformEvents,
  stillWanted: () => boolean,
) => Promise<Waveform | null>;

export const WAVEFORM_HEIGHT = 138;

/** The theme's colours for the waveform, with fallbacks for a token that is not set. */
export function themeColors(root: Element = document.documentElement): WaveformColors {
  const style = getComputedStyle(root);
  const token = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return { progress: token('--accent', '#e0262f'), wave: token('--muted', '#667174'), cursor: token('--text', '#f5f5f5') };
}

/** Our own peaks when the browser can make them; else wavesurfer decodes the file itself. */
async function peaksOf(url: string): Promise<Peaks | null> {
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    return await mp3Peaks(await response.arrayBuffer());
  } catch {
    return null;
  }
}

export const loadWavesurfer: WaveformLoader = async (container, url, colors, events, stillWanted) => {
  const [{ default: WaveSurfer }, { default: RegionsPlugin }, peaks] = await Promise.all([
    import('wavesurfer.js'),
    import('wavesurfer.js/dist/plugins/regions.esm.js'),
    peaksOf(url),
  ]);
  if (!stillWanted()) return null;
  const ws = WaveSurfer.create({
    container,
    url,
    ...(peaks ? { peaks: [peaks.data], duration: peaks.duration } : {}),
    height: WAVEFORM_HEIGHT,
    waveColor: colors.wave,
    progressColor: colors.progress,
    cursorColor: colors.cursor,
    cursorWidth: 2,
    barWidth: 2,
    barGap: 1,
    barRadius: 2,
    normalize: true,
    autoScroll: true,
    autoCenter: true,
  });
  const regions = ws.registerPlugin(RegionsPlugin.create());
  let region: ReturnType<typeof regions.addRegion> | null = null;
  let ready = false;

  ws.on('ready', (d) => {
    ready = true;
    events.ready(d);
  });
  ws.on('timeupdate', (t) => events.time(t));
  ws.on('play', () => events.play());
  ws.on('pause', () => events.pause());
  ws.on('finish', () => events.finish());
  ws.on('error', () => events.error());
  regions.on('region-updated', (r) => events.regionUpdated(r.start, r.end));

  return {
    setRegion(start, end) {
      if (!ready) return;
      if (region) region.setOptions({ start, end });
      else
        region = regions.addRegion({
          start,
          end,
          drag: false,
          resize: true,
          color: `color-mix(in srgb, ${colors.progress} 22%, transparent)`,
        });
    },
    playRegion() {
      if (region) region.play();
    },
    pause: () => ws.pause(),
    zoom(px) {
      // wavesurfer refuses to zoom before the audio is decoded; the editor applies the
      // slider's value once the waveform is ready.
      if (ready) ws.zoom(px);
    },
    destroy: () => ws.destroy(),
  };
};
