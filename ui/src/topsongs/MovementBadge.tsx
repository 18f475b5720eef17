import { TrendingDown, TrendingUp } from '../icons';
import { movementView, rankMovement } from './songs';
import type { TopSongItem } from './types';

export function MovementBadge({ item }: { item: TopSongItem }) {
  const m = movementView(rankMovement(item));
  return (
    <span class={`movement ${m.kind}`} title={m.label} aria-label={m.label}>
      {m.kind === 'new' ? (
        <span class="movement-pill">{m.text}</span>
      ) : (
        <>
          {m.kind === 'up' && <TrendingUp size={16} aria-hidden="true" />}
          {m.kind === 'down' && <TrendingDown size={16} aria-hidden="true" />}
          {m.text}
        </>
      )}
    </span>
  );
}
