import { Scissors } from '../icons';
import { formatPlaybackTime } from './format';
import type { EditorSession } from './session';
import { songLabel } from './songs';

/** The songs found in the recording, each selectable for the cut in one press. */
export function SongList({ session }: { session: EditorSession }) {
  const songs = session.songs.value;
  if (songs.length === 0) return null;
  const chosen = session.song.value;
  const unknownLength = session.duration.value === 0;
  return (
    <section class="editor-songs" aria-label="Músicas da gravação">
      <span class="eyebrow">MÚSICAS</span>
      <ol>
        {songs.map((song, i) => (
          <li key={i} class={chosen === i ? 'editor-song chosen' : 'editor-song'} data-song={i}>
            <span class="song-time">{formatPlaybackTime(song.startSeconds)}</span>
            <span class="song-name ellipsis" title={songLabel(song)}>
              {songLabel(song)}
            </span>
            <button type="button" class="btn" disabled={unknownLength} onClick={() => session.cutSong(i)}>
              <Scissors size={15} aria-hidden="true" />
              Cortar esta música
            </button>
          </li>
        ))}
      </ol>
    </section>
  );
}
