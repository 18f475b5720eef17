import { useEffect, useState } from 'preact/hooks';
import { fileUrl, isDesktopShell } from '../shell/bridge';
import fallbackCover from './cover-fallback.png';
import type { CoverCheck } from './types';

/** A cached cover through the shell, or the fallback picture; a file that fails is not retried. */
export function SongCover({ check, eager, size }: { check: CoverCheck | null; eager: boolean; size: number }) {
  const path = check?.filePath ?? null;
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [path]);
  const usable = path !== null && isDesktopShell() && !failed;
  return (
    <img
      class="song-cover"
      src={usable ? fileUrl(path) : fallbackCover}
      alt=""
      width={size}
      height={size}
      loading={eager ? 'eager' : 'lazy'}
      decoding="async"
      draggable={false}
      onError={usable ? () => setFailed(true) : undefined}
    />
  );
}
