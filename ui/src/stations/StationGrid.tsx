import type { ReadonlySignal } from '@preact/signals';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { StationCard } from '../components/StationCard';
import { countRender } from '../app/renderCount';
import { CARD_HEIGHT, GRID_GAP, gridColumns, gridHeight, rowWindow } from './gridLayout';
import type { RadioEntry } from './types';
import './StationGrid.css';

export interface StationGridProps {
  stations: readonly RadioEntry[];
  currentId: string | null;
  clock: ReadonlySignal<number>;
  onSelect(radio: RadioEntry): void;
  onToggleFavorite(id: string): void;
  onReport(radio: RadioEntry): void;
}

interface Viewport {
  width: number;
  offset: number;
  height: number;
  windowWidth: number;
}

function scrollerOf(el: HTMLElement): HTMLElement | null {
  return el.closest<HTMLElement>('[data-scroller]');
}

export function StationGrid(props: StationGridProps) {
  if (import.meta.env.MODE === 'bench') countRender('grid');
  const ref = useRef<HTMLDivElement>(null);
  const [vp, setVp] = useState<Viewport>({ width: 0, offset: 0, height: 800, windowWidth: 1280 });

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const scroller = scrollerOf(el);
    let frame = 0;
    const measure = () => {
      frame = 0;
      const box = el.getBoundingClientRect();
      const view = scroller ? scroller.getBoundingClientRect() : { top: 0, height: window.innerHeight };
      const next: Viewport = {
        width: el.clientWidth,
        offset: view.top - box.top,
        height: view.height,
        windowWidth: window.innerWidth,
      };
      setVp((prev) =>
        prev.width === next.width && prev.height === next.height && prev.windowWidth === next.windowWidth &&
        Math.abs(prev.offset - next.offset) < 1
          ? prev
          : next,
      );
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    measure();
    const target: HTMLElement | Window = scroller ?? window;
    target.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    const ro = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
    ro?.observe(el);
    if (scroller) ro?.observe(scroller);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      target.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
      ro?.disconnect();
    };
  }, []);

  // A shorter list (a search) can leave the scroll position below the new end.
  useEffect(() => {
    const el = ref.current;
    const scroller = el && scrollerOf(el);
    if (scroller && scroller.scrollTop > scroller.scrollHeight - scroller.clientHeight) {
      scroller.scrollTop = Math.max(0, scroller.scrollHeight - scroller.clientHeight);
    }
  }, [props.stations.length]);

  const columns = gridColumns(vp.width, vp.windowWidth);
  const rows = Math.ceil(props.stations.length / columns);
  const { first, last } = rowWindow(vp.offset, vp.height, rows);
  const slice = props.stations.slice(first * columns, last * columns);
  // A directory may repeat an id; keys must stay unique all the same.
  const seen = new Set<string>();
  const keyOf = (radio: RadioEntry, i: number) => {
    const key = seen.has(radio.id) ? `${radio.id}#${first * columns + i}` : radio.id;
    seen.add(radio.id);
    return key;
  };

  return (
    <div ref={ref} class="station-grid" style={{ height: `${gridHeight(rows)}px` }} data-count={props.stations.length}>
      <div
        class="station-grid-rows"
        style={{
          transform: `translateY(${first * (CARD_HEIGHT + GRID_GAP)}px)`,
          gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
        }}
      >
        {slice.map((radio, i) => (
          <StationCard
            key={keyOf(radio, i)}
            radio={radio}
            current={radio.id === props.currentId}
            clock={props.clock}
            onSelect={props.onSelect}
            onToggleFavorite={props.onToggleFavorite}
            onReport={props.onReport}
          />
        ))}
      </div>
    </div>
  );
}
