import { describe, expect, it } from 'vitest';
import { handleMiniAction, INITIAL_MINI_STATE, muteTarget, readMiniState, type MiniActionTarget } from './miniState';

function recorder() {
  const calls: string[] = [];
  const target: MiniActionTarget = {
    publish: () => calls.push('publish'),
    togglePlayback: () => calls.push('toggle'),
    stopPlayback: () => calls.push('stop'),
    stepStation: (d) => calls.push(`step ${d}`),
    setVolume: (v) => calls.push(`volume ${v}`),
  };
  return { calls, target };
}

describe('relayed controls in the main window', () => {
  it.each<[unknown, unknown, string[]]>([
    ['snapshot', null, ['publish']],
    ['toggle', null, ['toggle']],
    ['stop', null, ['stop']],
    ['next', null, ['step next']],
    ['previous', null, ['step previous']],
    ['volume', 0.3, ['volume 0.3']],
    ['volume', 7, ['volume 1']],
    ['volume', -1, ['volume 0']],
    ['volume', null, []],
    ['volume', Number.NaN, []],
    ['volume', '0.5', []],
    ['pin', 1, []], // the backend's own business
    ['Stop', null, []],
    [undefined, undefined, []],
  ])('%j with %j → %j', (action, value, expected) => {
    const { calls, target } = recorder();
    handleMiniAction(target, action, value);
    expect(calls).toEqual(expected);
  });
});

describe('the mini window', () => {
  it('reads each field of a received state on its own', () => {
    expect(readMiniState({ name: 'Rádio X', logo: 'http://l/x.png', metadata: 'A - B', playing: true, loading: 'yes', volume: 3 })).toEqual({
      name: 'Rádio X', logo: 'http://l/x.png', metadata: 'A - B', playing: true, loading: false, volume: 1,
    });
    expect(readMiniState(null)).toEqual({ ...INITIAL_MINI_STATE, metadata: '' });
  });

  it('unmutes to 72 %, not to the volume before muting', () => {
    expect([muteTarget(0.4), muteTarget(0)]).toEqual([0, 0.72]);
  });
});
