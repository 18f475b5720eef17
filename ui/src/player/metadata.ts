import type { StreamMetadata } from '../shell/wire';

/** An answer read leniently: any of its fields may be missing or of another type. */
type LenientMetadata = { [K in keyof StreamMetadata]?: unknown };

function text(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

/** "Artist - Title" when both are there, else the title, else the raw text (may be empty). */
export function metadataLine(m: unknown): string {
  if (!m || typeof m !== 'object') return '';
  const { artist, title, raw } = m as LenientMetadata;
  const a = text(artist);
  const t = text(title);
  if (a !== '' && t !== '') return `${a} - ${t}`;
  if (t !== '') return t;
  return text(raw);
}

/** The song a metadata answer names; a line without a title is the title itself. */
export function songOf(m: unknown, line: string): { artist: string; title: string } {
  const { artist, title } = (m ?? {}) as LenientMetadata;
  const a = text(artist);
  const t = text(title);
  return t !== '' ? { artist: a, title: t } : { artist: '', title: line };
}
