// Texts for the elapsed time and the file sizes shown by the recordings view and the player bar.

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Time since `startedAt` as hours:minutes:seconds; hours grow past two digits (100:00:00). */
export function formatElapsed(startedAt: number | null, now: number): string {
  if (startedAt === null) return '00:00:00';
  const total = Math.max(0, Math.floor((now - startedAt) / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  return `${pad2(h)}:${pad2(m)}:${pad2(total % 60)}`;
}

const MIB = 1024 * 1024;

/** A file size: whole KB (never below 1) under a MiB, else MB with one decimal. */
export function formatFileSize(bytes: number): string {
  if (bytes < MIB) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / MIB).toFixed(1)} MB`;
}
