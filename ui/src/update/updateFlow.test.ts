import { signal } from '@preact/signals';
import { describe, expect, it } from 'vitest';
import type { UpdateEvent, UpdateOffer } from '../shell/bridge';
import { CHECK_TIMEOUT_MS, DownloadProgress, UPDATE_TEXTS, UpdateFlow, type UpdateState, type Updater } from './updateFlow';

describe('download progress', () => {
  const run = (events: UpdateEvent[]) => {
    const p = new DownloadProgress();
    let shown: number | undefined = 0;
    return events.map((e) => (shown = p.apply(e, shown)));
  };
  const chunk = (n: number): UpdateEvent => ({ event: 'Progress', data: { chunkLength: n } });

  it.each<[string, UpdateEvent[], (number | undefined)[]]>([
    ['999 then 1 of 1000 shows 99 until the finish', [{ event: 'Started', data: { contentLength: 1000 } }, chunk(999), chunk(1), { event: 'Finished' }], [0, 99, 99, 100]],
    ['rounds to the nearest percent', [{ event: 'Started', data: { contentLength: 200 } }, chunk(1), chunk(2)], [0, 1, 2]],
    ['an unknown size shows no percent until the finish', [{ event: 'Started', data: { contentLength: null } }, chunk(500), { event: 'Finished' }], [0, undefined, 100]],
    ['a zero size counts as unknown', [{ event: 'Started', data: { contentLength: 0 } }, chunk(10)], [0, undefined]],
    ['more bytes than announced still stop at 99', [{ event: 'Started', data: { contentLength: 10 } }, chunk(50)], [0, 99]],
  ])('%s', (_name, events, expected) => expect(run(events)).toEqual(expected));
});

/** An updater whose answers the test scripts. */
function setup(opts: { check?: () => Promise<UpdateOffer | null>; install?: (on: (e: UpdateEvent) => void) => Promise<void>; shell?: boolean; recording?: () => boolean } = {}) {
  const state = signal<UpdateState>({ phase: 'hidden' });
  const checking = signal(false);
  const notices: [string, string][] = [];
  const timeouts: number[] = [];
  let restarts = 0;
  const phases: string[] = [];
  state.subscribe((s) => phases.push(s.phase + (s.progress === undefined ? '' : `:${s.progress}`)));
  const updater: Updater = {
    check: (ms) => (timeouts.push(ms), (opts.check ?? (() => Promise.resolve(null)))()),
    downloadAndInstall: opts.install ?? (async () => {}),
  };
  const flow = new UpdateFlow({
    state,
    checking,
    updater: opts.shell === false ? undefined : updater,
    restart: async () => void restarts++,
    notify: (text, kind) => notices.push([text, kind]),
    recording: opts.recording ?? (() => false),
    errorText: (err) => String(err),
  });
  return { flow, state, checking, notices, timeouts, phases, restarts: () => restarts };
}

describe('checking', () => {
  it.each([
    [true, [[UPDATE_TEXTS.upToDate, 'success']]],
    [false, []],
  ])('no newer version, manual %s: notices %j', async (manual, notices) => {
    const t = setup();
    await t.flow.checkForUpdate(manual);
    expect(t.notices).toEqual(notices);
    expect(t.state.value.phase).toBe('hidden');
    expect(t.timeouts).toEqual([CHECK_TIMEOUT_MS]);
  });

  it.each([
    [true, [[UPDATE_TEXTS.unavailable, 'warning']]],
    [false, []],
  ])('a failed check, manual %s: notices %j', async (manual, notices) => {
    const t = setup({ check: () => Promise.reject('tempo esgotado') });
    await t.flow.checkForUpdate(manual);
    expect(t.notices).toEqual(notices);
    expect(t.checking.value).toBe(false);
  });

  it('offers a newer version, with default notes when it has none', async () => {
    const t = setup({ check: async () => ({ version: '0.3.0' }) });
    await t.flow.checkForUpdate(false);
    expect(t.state.value).toEqual({ phase: 'available', version: '0.3.0', notes: UPDATE_TEXTS.defaultNotes });
  });

  it('runs one check at a time and none outside the desktop application', async () => {
    let answer: (v: null) => void = () => {};
    const t = setup({ check: () => new Promise((r) => (answer = r)) });
    const first = t.flow.checkForUpdate(true);
    expect(t.checking.value).toBe(true);
    await t.flow.checkForUpdate(true);
    answer(null);
    await first;
    expect(t.timeouts).toHaveLength(1);

    const demo = setup({ shell: false });
    await demo.flow.checkForUpdate(true);
    expect(demo.notices).toEqual([]);
    expect(demo.checking.value).toBe(false);
  });
});

describe('installing', () => {
  it('downloads with progress, installs, then restarts', async () => {
    const t = setup({
      check: async () => ({ version: '0.3.0', body: 'Correções' }),
      install: async (on) => {
        on({ event: 'Started', data: { contentLength: 1000 } });
        on({ event: 'Progress', data: { chunkLength: 999 } });
        on({ event: 'Progress', data: { chunkLength: 1 } });
        on({ event: 'Finished' });
      },
    });
    await t.flow.checkForUpdate(false);
    await t.flow.installUpdate();
    expect(t.phases).toEqual(['hidden', 'available', 'downloading:0', 'downloading:0', 'downloading:99', 'downloading:99', 'installing:100']);
    expect(t.state.value).toMatchObject({ version: '0.3.0', notes: 'Correções' });
    expect(t.restarts()).toBe(1);
  });

  it('a failure (a package that does not verify) ends in the failed phase without a restart', async () => {
    const t = setup({
      check: async () => ({ version: '0.3.0' }),
      install: async (on) => {
        on({ event: 'Started', data: { contentLength: 10 } });
        on({ event: 'Finished' });
        throw 'assinatura invalida';
      },
    });
    await t.flow.checkForUpdate(false);
    await t.flow.installUpdate();
    expect(t.state.value).toMatchObject({ phase: 'failed', message: UPDATE_TEXTS.failed });
    expect(t.restarts()).toBe(0);
  });

  it('retrying after a failure hides the dialog and offers the update again', async () => {
    const t = setup({ check: async () => ({ version: '0.3.0' }), install: async () => Promise.reject(new Error('x')) });
    await t.flow.checkForUpdate(false);
    await t.flow.installUpdate();
    await t.flow.retry();
    expect(t.phases.slice(-3)).toEqual(['failed:0', 'hidden', 'available']);
    t.flow.dismiss();
    expect(t.state.value).toEqual({ phase: 'hidden' });
  });

  it('without an offer in hand it checks instead of installing', async () => {
    const t = setup();
    await t.flow.installUpdate();
    expect(t.notices).toEqual([[UPDATE_TEXTS.upToDate, 'success']]);
  });
});

describe('while a recording runs', () => {
  const offer = () => Promise.resolve({ version: '2.0.0', body: 'Novidades' });

  it('an update found meanwhile is offered only once the recording has ended', async () => {
    let recording = true;
    const t = setup({ check: offer, recording: () => recording });
    await t.flow.checkForUpdate(false);
    expect(t.state.value.phase).toBe('hidden');
    t.flow.recordingEnded();
    expect(t.state.value.phase).toBe('hidden');
    recording = false;
    t.flow.recordingEnded();
    expect(t.state.value).toEqual({ phase: 'available', version: '2.0.0', notes: 'Novidades' });
  });

  it.each([
    ['the page knows of the recording', () => true, async () => {}],
    ['the backend refuses for a recording of another page', () => false, () => Promise.reject(UPDATE_TEXTS.finishRecordingFirst)],
  ])('"Atualizar agora" refuses and offers again after the recording: %s', async (_name, recordingAtInstall, install) => {
    let recording = false;
    let installs = 0;
    const t = setup({
      check: offer,
      recording: () => recording,
      install: () => (installs++, install()),
    });
    await t.flow.checkForUpdate(false);
    recording = recordingAtInstall();
    await t.flow.installUpdate();
    expect(t.state.value.phase).toBe('hidden');
    expect(t.notices).toEqual([[UPDATE_TEXTS.finishRecordingFirst, 'warning']]);
    expect(t.restarts()).toBe(0);
    expect(installs).toBe(recording ? 0 : 1);
    recording = false;
    t.flow.recordingEnded();
    expect(t.state.value.phase).toBe('available');
  });
});
