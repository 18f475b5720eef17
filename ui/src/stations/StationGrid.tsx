import type { ReadonlySignal } from '@preact/signals';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useViewport } from '../components/useViewport';
import { StationCard } from './StationCard';
import { countRender } from '../core/renderCount';
import { CARD_HEIGHT, GRID_GAP, gridColumns, gridHeight, gridKeyTarget, recycledKeys, rowWindow } from './gridLayout';
import type { RadioEntry } from './types';
import './StationGrid.css';

/** Enough to fill the first screen of the widest window. */
const PLACEHOLDER_CARDS = 24;

export interface StationGridProps {
  stations: readonly RadioEntry[];
  currentId: string | null;
  clock: ReadonlySignal<number>;
  onSelect(radio: RadioEntry): void;
  onToggleFavorite(id: string): void;
  onReport(radio: RadioEntry): void;
  /** what the list is, for screen readers */
  label: string;
}

/** The height of the fixed player bar, which covers the bottom of the content area. */
const PLAYER_BAR_HEIGHT = 96;

function scrollerOf(el: HTMLElement): HTMLElement | null {
  return el.closest<HTMLElement>('[data-scroller]');
}

export function StationGrid(props: StationGridProps) {
  if (import.meta.env.MODE === 'bench') countRender('grid');
  const ref = useRef<HTMLDivElement>(null);
  const vp = useViewport(ref);

  // A shorter list (a search) can leave the scroll position below the new end.
  useEffect(() => {
    const el = ref.current;
    const scroller = el && scrollerOf(el);
    if (scroller && scroller.scrollTop > scroller.scrollHeight - scroller.clientHeight) {
      scroller.scrollTop = Math.max(0, scroller.scrollHeight - scroller.clientHeight);
    }
  }, [props.stations.length]);

  // The grid is one tab stop (the card at `tabStop`); arrow keys move it. The index follows the
  // current station until the keys move it, and is kept inside the list as the list changes.
  const count = props.stations.length;
  const [moved, setMoved] = useState<number | null>(null);
  const focusWanted = useRef(false);
  const currentIndex = props.currentId === null ? -1 : props.stations.findIndex((r) => r.id === props.currentId);
  const tabStop = Math.min(Math.max(0, moved ?? currentIndex), Math.max(0, count - 1));

  const columns = gridColumns(vp.width, vp.windowWidth);
  const rows = Math.ceil(props.stations.length / columns);
  const { first, last } = rowWindow(vp.offset, vp.height, rows);
  const slice = props.stations.slice(first * columns, last * columns);
  // A directory may repeat an id; identities must stay unique all the same.
  const seen = new Set<string>();
  const identities = slice.map((radio, i) => {
    const identity = seen.has(radio.id) ? `${radio.id}#${first * columns + i}` : radio.id;
    seen.add(radio.id);
    return identity;
  });
  const cardKeys = useRef(new Map<string, number>());
  cardKeys.current = recycledKeys(cardKeys.current, identities);

  // Once the card a key moved to is rendered (its row may first have to scroll in), it takes
  // the focus.
  useLayoutEffect(() => {
    if (!focusWanted.current) return;
    const button = ref.current?.querySelector<HTMLElement>(`[data-position="${tabStop + 1}"] .card-select`);
    if (!button) return;
    focusWanted.current = false;
    button.focus({ preventScroll: true });
  });

  const onKeyDown = (e: KeyboardEvent) => {
    const target = e.target as HTMLElement;
    if (!target.classList.contains('card-select')) return;
    const pageRows = Math.max(1, Math.floor((vp.height - PLAYER_BAR_HEIGHT) / (CARD_HEIGHT + GRID_GAP)));
    const next = gridKeyTarget(e.key, tabStop, count, columns, pageRows);
    if (next === null) return;
    e.preventDefault();
    setMoved(next);
    focusWanted.current = true;
    revealRow(ref.current, Math.floor(next / columns));
  };

  return (
    <div ref={ref} class="station-grid" style={{ height: `${gridHeight(rows)}px` }} data-count={props.stations.length}>
      <div
        role="list"
        aria-label={props.label}
        onKeyDown={onKeyDown}
        onFocusIn={(e) => {
          const position = Number((e.target as HTMLElement).closest<HTMLElement>('[data-position]')?.dataset.position);
          if (Number.isInteger(position) && position - 1 !== tabStop) setMoved(position - 1);
        }}
        class="station-grid-rows"
        style={{
          transform: `translateY(${first * (CARD_HEIGHT + GRID_GAP)}px)`,
          gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
        }}
      >
        {slice.map((radio, i) => (
          <StationCard
            key={cardKeys.current.get(identities[i])}
            radio={radio}
            current={radio.id === props.currentId}
            clock={props.clock}
            position={first * columns + i + 1}
            setSize={count}
            tabStop={first * columns + i === tabStop}
            onSelect={props.onSelect}
            onToggleFavorite={props.onToggleFavorite}
            onReport={props.onReport}
          />
        ))}
      </div>
    </div>
  );
}

/**
 * Where the cards will be, in the first frame drawn before the catalogue is read. A list of its
 * own element type, so the grid that replaces it builds its nodes afresh instead of taking these.
 */
export function StationPlaceholders() {
  return (
    <ul class="station-placeholders" aria-hidden="true">
      {Array.from({ length: PLACEHOLDER_CARDS }, (_, i) => (
        <li key={i} />
      ))}
    </ul>
  );
}

/** Scrolls the content area so that the grid's row `row` is in view above the player bar. */
function revealRow(grid: HTMLElement | null, row: number): void {
  const scroller = grid && scrollerOf(grid);
  if (!grid || !scroller) return;
  const pitch = CARD_HEIGHT + GRID_GAP;
  const top = grid.getBoundingClientRect().top - scroller.getBoundingClientRect().top + row * pitch;
  const bottom = top + CARD_HEIGHT;
  const visibleBottom = scroller.clientHeight - PLAYER_BAR_HEIGHT;
  if (top < 0) scroller.scrollTop += top - GRID_GAP;
  else if (bottom > visibleBottom) scroller.scrollTop += bottom - visibleBottom + GRID_GAP;
}
