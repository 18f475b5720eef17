// Positions in a recording, as the editor and the recordings view's playback show them.

const pad2 = (n: number) => String(n).padStart(2, '0');

/** A playback position: 01:01 below an hour, 1:01:01 from an hour on. */
export function formatPlaybackTime(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return '00:00';
  const total = Math.floor(seconds);
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(s)}` : `${pad2(m)}:${pad2(s)}`;
}
