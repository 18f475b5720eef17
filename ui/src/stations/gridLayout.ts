// Geometry of the station grid. Only the rows near the viewport are rendered, so a directory of
// thousands of stations costs what a screenful does.

export const CARD_MIN_WIDTH = 270;
export const GRID_GAP = 10;
export const CARD_HEIGHT = 112;
export const NARROW_WINDOW = 1120;

/** As many columns of at least 270 px as fit; exactly two in a window 1120 px wide or less. */
export function gridColumns(containerWidth: number, windowWidth: number): number {
  if (windowWidth <= NARROW_WINDOW) return 2;
  return Math.max(1, Math.floor((containerWidth + GRID_GAP) / (CARD_MIN_WIDTH + GRID_GAP)));
}

export interface RowWindow {
  first: number;
  last: number; // exclusive
}

/**
 * Rows that intersect the viewport, plus `overscan` rows on each side. `offset` is how far the
 * viewport's top is below the grid's top (negative while the grid starts further down).
 */
export function rowWindow(offset: number, viewportHeight: number, rowCount: number, overscan = 2): RowWindow {
  const pitch = CARD_HEIGHT + GRID_GAP;
  if (rowCount <= 0) return { first: 0, last: 0 };
  const first = Math.max(0, Math.floor(offset / pitch) - overscan);
  const last = Math.min(rowCount, Math.ceil((offset + viewportHeight) / pitch) + overscan);
  return { first: Math.min(first, rowCount), last: Math.max(last, Math.min(first, rowCount)) };
}

export function gridHeight(rowCount: number): number {
  return rowCount <= 0 ? 0 : rowCount * CARD_HEIGHT + (rowCount - 1) * GRID_GAP;
}

/**
 * Where an arrow key (or Home, End, Page Up, Page Down) moves the grid's one tab stop, from
 * `index` in a list of `count` cards laid out in `columns`; null for other keys. Moves stop at
 * the edges rather than wrap; a page is `pageRows` rows.
 */
export function gridKeyTarget(key: string, index: number, count: number, columns: number, pageRows: number): number | null {
  if (count <= 0) return null;
  const last = count - 1;
  const clamp = (i: number) => Math.min(last, Math.max(0, i));
  switch (key) {
    case 'ArrowRight':
      return clamp(index + 1);
    case 'ArrowLeft':
      return clamp(index - 1);
    case 'ArrowDown':
      return index + columns <= last ? index + columns : index;
    case 'ArrowUp':
      return index - columns >= 0 ? index - columns : index;
    case 'PageDown':
      return clamp(index + columns * pageRows);
    case 'PageUp':
      return clamp(index - columns * pageRows);
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return null;
  }
}

/**
 * Keys for the cards in view, by the stations' identities. A station still in view keeps its
 * key, so its card (and the focus on it) stays; a station coming into view takes the key of one
 * that left, so its card reuses that card's elements instead of building new ones (a search or
 * a scroll changes the texts of a screenful of cards rather than rebuilding it).
 */
export function recycledKeys(previous: ReadonlyMap<string, number>, identities: readonly string[]): Map<string, number> {
  const wanted = new Set(identities);
  const free: number[] = [];
  let fresh = 0;
  for (const [identity, key] of previous) {
    if (!wanted.has(identity)) free.push(key);
    fresh = Math.max(fresh, key + 1);
  }
  free.sort((a, b) => b - a);
  const keys = new Map<string, number>();
  for (const identity of identities) keys.set(identity, previous.get(identity) ?? free.pop() ?? fresh++);
  return keys;
}
