import { describe, expect, it } from 'vitest';
import { FakeAudio, noticeLog, recordingSignals } from './fakes.test-support';
import { NO_PLAYBACK, RecordingPlayer } from './playback';
import { RECORDING_TEXTS as T } from './texts';

const a = { name: 'a.mp3', path: '/rec/a.mp3', size: 1, modifiedAt: '' };
const b = { name: 'b.mp3', path: '/rec/b.mp3', size: 1, modifiedAt: '' };

function setup(demo = false) {
  const s = recordingSignals();
  const audio = new FakeAudio();
  const log = noticeLog();
  const live: string[] = [];
  const player = new RecordingPlayer(s, {
    audio: () => audio,
    fileUrl: demo ? null : (p) => `asset://localhost${p}`,
    notify: log.notify,
    pauseLive: (line) => void live.push(line),
  });
  player.attach(audio);
  return { s, audio, player, notices: log.notices, live };
}

describe('recording playback', () => {
  it('playing a file pauses the live stream and loads the shell address at the playback volume', async () => {
    const { s, audio, player, live } = setup();
    s.playbackVolume.value = 0.5;
    await player.toggle(a);
    expect(live).toEqual([T.pausedForRecording]);
    expect(audio.src).toBe('asset://localhost/rec/a.mp3');
    expect(audio.volume).toBe(0.5);
    expect(s.playback.value).toEqual({ path: a.path, playing: true, loading: false, currentTime: 0, duration: 0 });
  });

  it('pauses and resumes the current file; from its last quarter second it starts over', async () => {
    const { s, audio, player } = setup();
    await player.toggle(a);
    audio.duration = 30;
    audio.emit('loadedmetadata');
    audio.currentTime = 12;
    audio.emit('timeupdate');
    await player.toggle(a);
    expect(s.playback.value.playing).toBe(false);
    await player.toggle(a);
    expect(audio.currentTime).toBe(12);

    audio.currentTime = 29.8;
    audio.emit('timeupdate');
    audio.emit('pause');
    await player.toggle(a);
    expect(audio.currentTime).toBe(0);
    expect(s.playback.value).toMatchObject({ currentTime: 0, playing: true });

    audio.emit('ended');
    expect(s.playback.value).toMatchObject({ currentTime: 30, playing: false });
    await player.toggle(a);
    expect(audio.currentTime).toBe(0);
  });

  it('switching files starts the other from the beginning', async () => {
    const { s, audio, player } = setup();
    await player.toggle(a);
    audio.duration = 30;
    audio.emit('loadedmetadata');
    await player.toggle(b);
    expect(audio.log.slice(-4)).toEqual(['pause', 'remove src', 'load', 'play asset://localhost/rec/b.mp3']);
    expect(s.playback.value).toEqual({ path: b.path, playing: true, loading: false, currentTime: 0, duration: 0 });
  });

  it('a file the element refuses resets the playback and says so', async () => {
    const { s, audio, player, notices } = setup();
    audio.refuse = true;
    await player.toggle(a);
    expect(s.playback.value).toEqual(NO_PLAYBACK);
    expect(notices).toEqual([{ text: T.playbackFailed, kind: 'error' }]);
  });

  it('stop clears the element and forgets the position', async () => {
    const { s, audio, player } = setup();
    await player.toggle(a);
    player.seek(42);
    expect(audio.currentTime).toBe(42);
    player.seek(Number.NaN);
    expect(s.playback.value.currentTime).toBe(42);
    player.stop();
    expect(audio.src).toBe('');
    expect(s.playback.value).toEqual(NO_PLAYBACK);
  });

  it('ignores a duration the element does not know yet', async () => {
    const { s, audio, player } = setup();
    await player.toggle(a);
    audio.duration = Number.POSITIVE_INFINITY;
    audio.emit('loadedmetadata');
    audio.emit('durationchange');
    expect(s.playback.value.duration).toBe(0);
  });

  it('only explains in demonstration mode', async () => {
    const { audio, player, notices, live } = setup(true);
    await player.toggle(a);
    expect(notices).toEqual([{ text: T.demoPlayback, kind: 'warning' }]);
    expect(audio.log).toEqual([]);
    expect(live).toEqual([]);
  });
});
