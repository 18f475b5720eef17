// Geometry of the recordings list. Only the rows near the viewport are rendered, so a folder of
// thousands of recordings costs what a screenful does. Every row has the same height except the
// current one, which carries the playback controls below it.

export const ROW_HEIGHT = 64;
export const ROW_GAP = 8;
export const CONTROLS_HEIGHT = 44;
const PITCH = ROW_HEIGHT + ROW_GAP;

export interface ListWindow {
  first: number;
  /** exclusive */
  last: number;
  /** top of the first rendered row, from the list's top */
  top: number;
  /** height of the whole list */
  height: number;
}

function rowTop(i: number, current: number): number {
  return i * PITCH + (current >= 0 && i > current ? CONTROLS_HEIGHT : 0);
}

/** Index of the row under the list position y (may be past the end). */
function rowAt(y: number, current: number): number {
  const i = Math.floor(y / PITCH);
  if (current < 0 || i <= current) return i;
  return Math.max(current, Math.floor((y - CONTROLS_HEIGHT) / PITCH));
}

/**
 * Rows that intersect the viewport, plus `overscan` rows each side. `offset` is how far the
 * viewport's top is below the list's top (negative while the list starts further down);
 * `current` is the index of the row with the controls, or -1.
 */
export function listWindow(offset: number, viewportHeight: number, count: number, current: number, overscan = 4): ListWindow {
  if (count <= 0) return { first: 0, last: 0, top: 0, height: 0 };
  const height = count * PITCH - ROW_GAP + (current >= 0 && current < count ? CONTROLS_HEIGHT : 0);
  const first = Math.min(count, Math.max(0, rowAt(Math.max(0, offset), current) - overscan));
  const last = Math.min(count, Math.max(first, rowAt(Math.max(0, offset + viewportHeight), current) + 1 + overscan));
  return { first, last, top: rowTop(first, current), height };
}
