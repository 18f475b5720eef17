import { useLayoutEffect, useState, type MutableRef } from 'preact/hooks';

export interface Viewport {
  /** how far the scroller's visible top is below the element's top */
  offset: number;
  /** of the scroller's visible part */
  height: number;
  /** the element's own inner width, and the window's */
  width: number;
  windowWidth: number;
}

const same = (a: Viewport, b: Viewport) =>
  a.height === b.height && a.width === b.width && a.windowWidth === b.windowWidth && Math.abs(a.offset - b.offset) < 1;

/** Follows where the element sits in the content area's scroller, once per frame at most. */
export function useViewport(ref: MutableRef<HTMLElement | null>): Viewport {
  const [vp, setVp] = useState<Viewport>({ offset: 0, height: 800, width: 0, windowWidth: 1280 });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const scroller = el.closest<HTMLElement>('[data-scroller]');
    let frame = 0;
    const measure = () => {
      frame = 0;
      const box = el.getBoundingClientRect();
      const view = scroller ? scroller.getBoundingClientRect() : { top: 0, height: window.innerHeight };
      const next = { offset: view.top - box.top, height: view.height, width: el.clientWidth, windowWidth: window.innerWidth };
      setVp((prev) => (same(prev, next) ? prev : next));
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    measure();
    const target: HTMLElement | Window = scroller ?? window;
    target.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    const ro = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
    if (scroller) ro?.observe(scroller);
    ro?.observe(el);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      target.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
      ro?.disconnect();
    };
  }, []);
  return vp;
}
