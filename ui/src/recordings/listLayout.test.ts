import { describe, expect, it } from 'vitest';
import { CONTROLS_HEIGHT, listWindow, ROW_GAP, ROW_HEIGHT } from './listLayout';

const pitch = ROW_HEIGHT + ROW_GAP;

describe('listWindow', () => {
  it('renders a screenful plus overscan out of thousands of rows', () => {
    const w = listWindow(100 * pitch, 700, 2000, -1);
    expect(w.first).toBe(96);
    expect(w.last).toBe(100 + Math.floor(700 / pitch) + 1 + 4);
    expect(w.top).toBe(96 * pitch);
    expect(w.height).toBe(2000 * pitch - ROW_GAP);
  });

  it('starts at the top while the list begins below the viewport top, and ends at the last row', () => {
    expect(listWindow(-300, 700, 3, -1)).toEqual({ first: 0, last: 3, top: 0, height: 3 * pitch - ROW_GAP });
    const end = listWindow(2000 * pitch, 700, 2000, -1);
    expect(end.last).toBe(2000);
    expect(end.first).toBeLessThanOrEqual(end.last);
  });

  it('shifts the rows after the current one by its controls', () => {
    const w = listWindow(50 * pitch + CONTROLS_HEIGHT, 700, 2000, 10);
    expect(w.first).toBe(46);
    expect(w.top).toBe(46 * pitch + CONTROLS_HEIGHT);
    expect(w.height).toBe(2000 * pitch - ROW_GAP + CONTROLS_HEIGHT);
    // the current row itself and the one just after it keep their places
    expect(listWindow(10 * pitch, 10, 2000, 10, 0)).toMatchObject({ first: 10, top: 10 * pitch });
    expect(listWindow(11 * pitch + CONTROLS_HEIGHT, 10, 2000, 10, 0)).toMatchObject({ first: 11, top: 11 * pitch + CONTROLS_HEIGHT });
  });

  it('is empty for an empty list', () => {
    expect(listWindow(0, 700, 0, -1)).toEqual({ first: 0, last: 0, top: 0, height: 0 });
  });
});
