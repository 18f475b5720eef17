// Texts for times and sizes shown by the recordings view, the player bar and the editor.

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Time since `startedAt` as hours:minutes:seconds; hours grow past two digits (100:00:00). */
export function formatElapsed(startedAt: number | null, now: number): string {
  if (startedAt === null) return '00:00:00';
  const total = Math.max(0, Math.floor((now - startedAt) / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  return `${pad2(h)}:${pad2(m)}:${pad2(total % 60)}`;
}

/** A playback position: 01:01 below an hour, 1:01:01 from an hour on. */
export function formatPlaybackTime(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return '00:00';
  const total = Math.floor(seconds);
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(s)}` : `${pad2(m)}:${pad2(s)}`;
}

const MIB = 1024 * 1024;

/** A file size: whole KB (never below 1) under a MiB, else MB with one decimal. */
export function formatFileSize(bytes: number): string {
  if (bytes < MIB) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / MIB).toFixed(1)} MB`;
}
