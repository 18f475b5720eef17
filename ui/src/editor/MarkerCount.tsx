// How many songs a recording's row shows, read once per version of the file (its size and
// time change when it is rewritten) and only for rows that are drawn.

import { useEffect, useState } from 'preact/hooks';
import type { RecordingInfo } from '../shell/wire';
import { fetchSongMarkers, songCountText } from './songs';

const counts = new Map<string, Promise<number>>();

function markerCount(item: RecordingInfo): Promise<number> {
  const key = `${item.path}\n${item.size}\n${item.modifiedAt}`;
  let count = counts.get(key);
  if (!count) {
    count = fetchSongMarkers(item.path).then((songs) => songs.length);
    counts.set(key, count);
  }
  return count;
}

/** " · 3 músicas" after a row's size, nothing for a recording without songs. */
export function MarkerCount({ item }: { item: RecordingInfo }) {
  const [count, setCount] = useState(0);
  useEffect(() => {
    let wanted = true;
    void markerCount(item).then((n) => wanted && setCount(n));
    return () => {
      wanted = false;
    };
  }, [item.path, item.size, item.modifiedAt]);
  return count > 0 ? <span class="song-count"> · {songCountText(count)}</span> : null;
}
