// The waveform view of the editor: wavesurfer.js and its regions plugin, fetched as their own
// modules only when an editor opens.

import { BAR } from './peaks';
import { loadPeaks } from './waveformPeaks';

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

/** A labelled line on the waveform where a song begins. */
export interface WaveformMarker {
  time: number;
  label: string;
}

/** What the editor asks of a waveform view. */
export interface Waveform {
  /** Places the one selection region (creating it on first use). */
  setRegion(start: number, end: number): void;
  /** Draws these song markers in place of any drawn before. */
  setMarkers(markers: WaveformMarker[]): void;
  /** Plays from the region's start on, past its end. */
  playRegion(): void;
  pause(): void;
  zoom(pxPerSecond: number): void;
  destroy(): void;
}

export type WaveformLoader = (
  container: HTMLElement,
  /** the recording: its address and its size in bytes */
  file: { url: string; size: number },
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

/**
 * The waveform is drawn within a second from a sketch of the file, redrawn from every frame's
 * gains once the file is in, then from the decoded audio (half a minute for an hour of audio).
 * All of it is worked out in a worker and handed to wavesurfer as levels with the duration, so
 * it never fetches or decodes the file itself. A file none of that can read is left to
 * wavesurfer.
 */
export const loadWavesurfer: WaveformLoader = async (container, { url, size }, colors, events, stillWanted) => {
  const peaks = loadPeaks(url, size);
  const [{ default: WaveSurfer }, { default: RegionsPlugin }, first] = await Promise.all([
    import('wavesurfer.js'),
    import('wavesurfer.js/dist/plugins/regions.esm.js'),
    peaks.first,
  ]);
  if (!stillWanted()) {
    peaks.stop();
    return null;
  }
  const ws = WaveSurfer.create({
    container,
    url,
    ...(first ? { peaks: [first.peaks.data], duration: first.peaks.duration } : {}),
    height: WAVEFORM_HEIGHT,
    waveColor: colors.wave,
    progressColor: colors.progress,
    cursorColor: colors.cursor,
    cursorWidth: 2,
    barWidth: BAR.width,
    barGap: BAR.gap,
    barRadius: 2,
    normalize: true,
    autoScroll: true,
    autoCenter: true,
  });
  const regions = ws.registerPlugin(RegionsPlugin.create());
  let region: ReturnType<typeof regions.addRegion> | null = null;
  let songLines: ReturnType<typeof regions.addRegion>[] = [];
  let songMarkers: WaveformMarker[] = [];
  let ready = false;
  // Markers are regions of no length; redrawn whenever the waveform's length may have
  // changed, since regions are placed by the length they were made with.
  const drawMarkers = () => {
    songLines.forEach((line) => line.remove());
    songLines = ready ? songMarkers.map((m, i) => regions.addRegion(markerRegion(m, i, colors))) : [];
  };
  container.dataset.peaks = first ? first.stage : 'decoded';
  peaks.later(({ stage, peaks: better }) => {
    ws.setOptions({ peaks: [better.data], duration: better.duration });
    drawMarkers();
    container.dataset.peaks = stage;
  });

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
    setMarkers(markers) {
      songMarkers = markers;
      drawMarkers();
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
    destroy() {
      peaks.stop();
      ws.destroy();
    },
  };
};

/** A song's line with its name beside it; the name is text only, whatever the station sent. */
function markerRegion(marker: WaveformMarker, index: number, colors: WaveformColors) {
  const label = document.createElement('div');
  label.textContent = marker.label;
  label.title = marker.label;
  Object.assign(label.style, {
    font: '600 11px/1.3 system-ui, sans-serif',
    color: colors.cursor,
    background: 'rgba(0, 0, 0, 0.55)',
    padding: '1px 5px',
    borderRadius: '0 4px 4px 0',
    maxWidth: '180px',
    overflow: 'hidden',
    textOverflow: 'ellipsis',
    whiteSpace: 'nowrap',
    pointerEvents: 'none',
  });
  return {
    id: `song-${index}`,
    start: marker.time,
    content: label,
    color: colors.cursor,
    drag: false,
    resize: false,
  };
}
