import { describe, expect, it } from 'vitest';
import { EditorSession, fileName, type EditorAudio } from './session';
import { EDITOR_TEXTS } from './texts';
import type { SongMarker } from './songs';
import type { Waveform, WaveformMarker } from './waveform';

const file = { name: 'Nova FM - 2026-01-06 22-00.mp3', path: '/rec/Nova FM - 2026-01-06 22-00.mp3', size: 1, modifiedAt: '' };

class FakeWaveform implements Waveform {
  readonly log: string[] = [];
  setRegion(start: number, end: number) {
    this.log.push(`region ${start}-${end}`);
  }
  setMarkers(markers: WaveformMarker[]) {
    this.log.push(`markers ${markers.map((m) => `${m.label}@${m.time}`).join(', ')}`);
  }
  playRegion() {
    this.log.push('play region');
  }
  pause() {
    this.log.push('pause');
  }
  zoom(px: number) {
    this.log.push(`zoom ${px}`);
  }
  destroy() {
    this.log.push('destroy');
  }
}

class FakeAudio implements EditorAudio {
  currentTime = 0;
  duration = Number.NaN;
  playing = false;
  async play() {
    this.playing = true;
  }
  pause() {
    this.playing = false;
  }
}

function setup(trim: (p: string, s: number, e: number) => Promise<string> = async () => '/rec/x - editado.mp3') {
  const saved: string[] = [];
  const calls: [string, number, number][] = [];
  const songTitles: (string | undefined)[] = [];
  const session = new EditorSession(file, {
    trim: (p, s, e, song) => {
      calls.push([p, s, e]);
      songTitles.push(song);
      return trim(p, s, e);
    },
    onSaved: (p) => void saved.push(p),
    errorText: (e) => String(e),
  });
  const audio = new FakeAudio();
  session.attachAudio(audio);
  return { session, audio, saved, calls, songTitles };
}

describe('the editor with its waveform', () => {
  it('spans the whole recording when ready and applies a zoom chosen before that', () => {
    const { session } = setup();
    const wave = new FakeWaveform();
    session.attachWaveform(wave);
    session.setZoom(90);
    expect(wave.log).toEqual([]);
    session.waveformEvents.ready(125.5);
    expect([session.start.value, session.end.value, session.duration.value]).toEqual([0, 125.5, 125.5]);
    expect(session.valid).toBe(true);
    expect(wave.log).toEqual(['region 0-125.5', 'markers ', 'zoom 90']);
  });

  it('moves the region with the markers and the markers with the region', () => {
    const { session } = setup();
    const wave = new FakeWaveform();
    session.attachWaveform(wave);
    session.waveformEvents.ready(60);
    session.waveformEvents.time(12.5);
    session.markStart();
    session.setEnd(5);
    expect(wave.log.slice(-2)).toEqual(['region 12.5-60', 'region 12.5-12.6']);
    session.waveformEvents.regionUpdated(3, 40);
    expect([session.start.value, session.end.value]).toEqual([3, 40]);
  });

  it('previews from the region on through the waveform, and returns to the start marker at the end', () => {
    const { session, audio } = setup();
    const wave = new FakeWaveform();
    session.attachWaveform(wave);
    session.waveformEvents.ready(60);
    session.setStart(10);
    session.togglePreview();
    expect(wave.log.at(-1)).toBe('play region');
    expect(audio.playing).toBe(false);
    session.waveformEvents.play();
    session.togglePreview();
    expect(wave.log.at(-1)).toBe('pause');
    session.waveformEvents.finish();
    expect([session.previewing.value, session.position.value]).toEqual([false, 10]);
  });
});

describe('the editor without a waveform', () => {
  it('shows the fallback text and works from the hidden audio element', () => {
    const { session, audio } = setup();
    session.waveformFailed();
    expect(session.error.value).toBe(EDITOR_TEXTS.waveformFailed);
    audio.duration = 30;
    session.audioMetadata();
    expect([session.duration.value, session.end.value]).toEqual([30, 30]);

    session.setStart(5);
    session.setEnd(8);
    session.togglePreview();
    expect([audio.currentTime, audio.playing]).toEqual([5, true]);
    session.audioPlaying(true);
    audio.currentTime = 8.02;
    session.audioTime();
    expect([audio.playing, audio.currentTime]).toEqual([false, 5]);
  });

  it('can never preview or save a recording shorter than half a second', async () => {
    const { session, audio, calls } = setup();
    audio.duration = 0.4;
    session.audioMetadata();
    session.togglePreview();
    await session.save();
    expect(audio.playing).toBe(false);
    expect(calls).toEqual([]);
  });
});

describe('saving a copy', () => {
  it('cuts the selection with its fractions and hands over the new path', async () => {
    const { session, saved, calls } = setup();
    session.waveformEvents.ready(60);
    session.setStart(12.5);
    session.setEnd(15.75);
    await session.save();
    expect(calls).toEqual([[file.path, 12.5, 15.75]]);
    expect(saved).toEqual(['/rec/x - editado.mp3']);
    expect(session.saving.value).toBe(false);
  });

  it('keeps the editor with its markers and shows the backend text when the cut fails', async () => {
    const { session, saved } = setup(() => Promise.reject('Nao foi possivel salvar o trecho editado: Invalid data'));
    session.waveformEvents.ready(60);
    session.setStart(2);
    await session.save();
    expect(session.error.value).toBe('Nao foi possivel salvar o trecho editado: Invalid data');
    expect([session.start.value, session.end.value, saved]).toEqual([2, 60, []]);
  });

  it('finishes a cut started before the editor was closed, but drops its failure', async () => {
    let finish!: (p: string) => void;
    const ok = setup(() => new Promise<string>((r) => (finish = r)));
    ok.session.waveformEvents.ready(60);
    const pending = ok.session.save();
    ok.session.close();
    finish('/rec/a - editado 2.mp3');
    await pending;
    expect(ok.saved).toEqual(['/rec/a - editado 2.mp3']);

    const bad = setup(() => Promise.reject('falhou'));
    bad.session.waveformEvents.ready(60);
    const failing = bad.session.save();
    bad.session.close();
    await failing;
    expect(bad.session.error.value).toBe('');
  });

  it.each([
    ['/rec/Nova FM - editado.mp3', 'Nova FM - editado.mp3'],
    ['C:\\Users\\ana\\Downloads\\Ondalume\\a - editado 2.mp3', 'a - editado 2.mp3'],
    ['solo.mp3', 'solo.mp3'],
  ])('the notice names %s as %s', (path, name) => {
    expect(fileName(path)).toBe(name);
  });
});

const song = (startSeconds: number, artist: string, title: string): SongMarker => ({
  startSeconds,
  artist,
  title,
  raw: artist ? `${artist} - ${title}` : title,
});
const songs = [song(0, 'Ana', 'Primeira'), song(61.5, 'Bia', 'Segunda'), song(130, '', 'Vinheta')];

describe('the songs of a recording', () => {
  it('draws a labelled marker per song whether the songs or the waveform come first', () => {
    const early = setup();
    const wave = new FakeWaveform();
    early.session.attachWaveform(wave);
    early.session.setSongs(songs);
    early.session.waveformEvents.ready(200);
    expect(wave.log).toContain('markers Ana - Primeira@0, Bia - Segunda@61.5, Vinheta@130');

    const late = setup();
    const other = new FakeWaveform();
    late.session.attachWaveform(other);
    late.session.waveformEvents.ready(200);
    late.session.setSongs(songs);
    expect(other.log.at(-1)).toBe('markers Ana - Primeira@0, Bia - Segunda@61.5, Vinheta@130');
  });

  it('selects a song from its marker to the next one, the last one to the end, and names the copy after it', async () => {
    const { session, calls, songTitles } = setup();
    const wave = new FakeWaveform();
    session.attachWaveform(wave);
    session.setSongs(songs);
    session.cutSong(1);
    expect(session.song.value).toBe(null); // the length is not known yet
    session.waveformEvents.ready(200);
    session.cutSong(1);
    expect([session.start.value, session.end.value, wave.log.at(-1)]).toEqual([61.5, 130, 'region 61.5-130']);
    await session.save();
    session.cutSong(2);
    expect([session.start.value, session.end.value]).toEqual([130, 200]);
    await session.save();
    expect(calls).toEqual([
      [file.path, 61.5, 130],
      [file.path, 130, 200],
    ]);
    expect(songTitles).toEqual(['Segunda', 'Vinheta']);
  });

  it('saves under the usual name once a marker has been moved by hand', async () => {
    const { session, songTitles } = setup();
    session.setSongs(songs);
    session.waveformEvents.ready(200);
    for (const move of [() => session.setEnd(100), () => session.setStart(62), () => session.waveformEvents.regionUpdated(60, 90)]) {
      session.cutSong(1);
      move();
      expect(session.song.value).toBe(null);
      await session.save();
    }
    expect(songTitles).toEqual([undefined, undefined, undefined]);
  });
});
