import { h, render, type FunctionComponent, type VNode } from 'preact';
import type { LucideIcon } from 'lucide-preact';
import './icon.css';

export interface IconProps {
  size?: number;
  class?: string;
  /** 'currentColor' draws the shape filled; the outline alone otherwise */
  fill?: 'currentColor' | 'none';
  /** every icon is decoration beside its text, hidden from assistive technology */
  'aria-hidden'?: 'true';
}

export type IconComponent = FunctionComponent<IconProps>;

interface Drawing {
  viewBox: string;
  shapes: { __html: string };
}

// The library's own component, drawn once off the page: its view box and the markup of its
// shapes. Its stroke settings are the same for every icon and live in icon.css.
let drawingOf = (icon: LucideIcon): Drawing => {
  const scratch = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  render(h(icon, {}), scratch);
  const svg = scratch.firstElementChild;
  return { viewBox: svg?.getAttribute('viewBox') ?? '0 0 24 24', shapes: { __html: svg?.innerHTML ?? '' } };
};

/**
 * Draws the icons from the library's markup as text, where there is no document: the first
 * frame drawn at build time. The drawings are the same as the page's own.
 */
export function drawIconsAsText(toText: (vnode: VNode) => string): void {
  drawingOf = (icon) => {
    const svg = toText(h(icon, {}));
    const inner = svg.slice(svg.indexOf('>') + 1, svg.lastIndexOf('</svg>'));
    return { viewBox: /viewBox="([^"]*)"/.exec(svg)?.[1] ?? '0 0 24 24', shapes: { __html: inner } };
  };
}

/**
 * `icon` of the icon library, the same picture as one light element per use: a plain <svg>
 * whose shapes the browser parses from markup. The first page shows over a hundred icons, and
 * the library's component costs two components, a context lookup and eleven attributes set one
 * by one for each. (One sprite of symbols with a <use> per icon saves nothing in WebKitGTK,
 * which copies the symbol's shapes under every use.)
 */
export function drawnIcon(icon: LucideIcon): IconComponent {
  let drawing: Drawing | undefined;
  const Icon: IconComponent = ({ size = 24, class: className, fill = 'none' }) => {
    drawing ??= drawingOf(icon);
    return (
      <svg
        width={size}
        height={size}
        viewBox={drawing.viewBox}
        class={className ? `icon ${className}` : 'icon'}
        fill={fill}
        aria-hidden="true"
        dangerouslySetInnerHTML={drawing.shapes}
      />
    );
  };
  Icon.displayName = icon.displayName;
  return Icon;
}
