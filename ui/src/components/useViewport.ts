import { useLayoutEffect, useState, type MutableRef } from 'preact/hooks';

export interface Viewport {
  /** how far the scroller's visible top is below the element's top */
  offset: number;
  height: number;
}

/** Follows where the element sits in the content area's scroller, once per frame at most. */
export function useViewport(ref: MutableRef<HTMLElement | null>): Viewport {
  const [vp, setVp] = useState<Viewport>({ offset: 0, height: 800 });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const scroller = el.closest<HTMLElement>('[data-scroller]');
    let frame = 0;
    const measure = () => {
      frame = 0;
      const box = el.getBoundingClientRect();
      const view = scroller ? scroller.getBoundingClientRect() : { top: 0, height: window.innerHeight };
      const next = { offset: view.top - box.top, height: view.height };
      setVp((prev) => (prev.height === next.height && Math.abs(prev.offset - next.offset) < 1 ? prev : next));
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
