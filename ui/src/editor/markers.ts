// The editor's selection rules: markers stay at least 0.1 s apart, the end never passes the
// recording's length, and only a selection of half a second or more can be previewed or saved.

export const MIN_GAP = 0.1;
export const MIN_SELECTION = 0.5;

export interface Selection {
  start: number;
  end: number;
  duration: number;
}

/** The start marker for a requested value, or null when the value is not a number. */
export function clampStart(v: number, sel: Selection): number | null {
  if (!Number.isFinite(v)) return null;
  return Math.min(Math.max(0, v), Math.max(0, sel.end - MIN_GAP));
}

/** The end marker for a requested value, or null when the value is not a number. */
export function clampEnd(v: number, sel: Selection): number | null {
  if (!Number.isFinite(v)) return null;
  return Math.max(Math.min(sel.duration, v), Math.min(sel.duration, sel.start + MIN_GAP));
}

// Typed tenths are not exact in binary (0.6 - 0.1 < 0.5), so the comparison allows for that.
const EPSILON = 1e-9;

export function isValidSelection(sel: Pick<Selection, 'start' | 'end'>): boolean {
  return sel.end - sel.start >= MIN_SELECTION - EPSILON;
}

/**
 * A number field's content as seconds: an emptied field counts as 0, text that is not a number
 * gives NaN (and so changes nothing). A number field whose text the browser cannot read ("1e")
 * reports its value as empty and says so by `badInput`: that is text that is not a number too.
 */
export function fieldSeconds(field: { value: string; validity?: { badInput: boolean } }): number {
  if (field.validity?.badInput) return Number.NaN;
  return field.value.trim() === '' ? 0 : Number(field.value);
}

/** How far a selection handle moves by a key: a tenth of a second, five seconds with Shift. */
export const KEY_STEP = { fine: 0.1, coarse: 5 } as const;

/**
 * The value a key asks a selection handle for (the session then clamps it as any other); null
 * for keys a handle does not take.
 */
export function markerKeyTarget(key: string, shift: boolean, value: number, duration: number): number | null {
  const step = shift ? KEY_STEP.coarse : KEY_STEP.fine;
  // on tenths, so that ten steps make a whole second rather than 0.9999999999999999
  const tenths = (v: number) => Math.round(v * 10) / 10;
  switch (key) {
    case 'ArrowRight':
    case 'ArrowUp':
      return tenths(value + step);
    case 'ArrowLeft':
    case 'ArrowDown':
      return tenths(value - step);
    case 'Home':
      return 0;
    case 'End':
      return duration;
    default:
      return null;
  }
}

export const ZOOM = { min: 10, max: 180, initial: 36 } as const;

/** The factor shown beside the zoom slider: 36 px/s reads 2x. */
export function zoomFactor(pxPerSecond: number): string {
  return `${Math.round(pxPerSecond / 18)}x`;
}
