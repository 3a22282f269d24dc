import { MARGIN, clamp } from './layout';
import type { Bounds, Direction } from './layout';

/** Where the view stands to show the laid-out map, or to bring part of it into view. */

export interface Viewport {
  x: number;
  y: number;
  zoom: number;
}

/** The fit never shows a stacked layout smaller than this. */
export const MIN_STACKED_ZOOM = 0.8;

/**
 * The viewport that shows the laid-out graph in a canvas of W by H pixels. `top`
 * pixels at the top are kept clear (the legend stands there), so the graph is
 * fitted into the canvas below them; on narrow screens `left` pixels at the left
 * too (the controls' column stands there).
 */
export function fitViewport(bounds: Bounds, width: number, height: number, direction: Direction, top = 0, left = 0): Viewport {
  const bw = Math.max(1, bounds.maxX - bounds.minX);
  const bh = Math.max(1, bounds.maxY - bounds.minY);
  const room = Math.max(1, height - top);
  if (direction === 'v') {
    const across = Math.max(1, width - left);
    const zoom = clamp(across / (bw * 1.1), MIN_STACKED_ZOOM, 1.6);
    const x =
      bw * zoom + 2 * MARGIN <= across
        ? left + (across - bw * zoom) / 2 - bounds.minX * zoom
        : left + MARGIN - bounds.minX * zoom;
    return { x, y: top + MARGIN - bounds.minY * zoom, zoom };
  }
  const f = Math.min(width / (bw * 1.2), room / (bh * 1.2));
  // Never larger than what shows the whole graph within the margins.
  const fits = Math.min((width - 2 * MARGIN) / bw, (room - 2 * MARGIN) / bh);
  const zoom = Math.min(clamp(2 * f, 1, 1.7), fits);
  if (zoom >= 1) {
    return {
      x: (width - bw * zoom) / 2 - bounds.minX * zoom,
      y: top + (room - bh * zoom) / 2 - bounds.minY * zoom,
      zoom,
    };
  }
  return { x: MARGIN - bounds.minX, y: top + MARGIN - bounds.minY, zoom: 1 };
}

/**
 * The viewport moved as little as it takes to show `bounds` whole, within the margins
 * and below the `top` strip, at the same zoom; null when it shows them already. A box
 * larger than the canvas shows its top left corner.
 */
export function revealViewport(viewport: Viewport, bounds: Bounds, width: number, height: number, top = 0): Viewport | null {
  const { x, y, zoom } = viewport;
  const shift = (low: number, high: number, from: number, to: number) =>
    low < from ? from - low : high > to ? Math.max(to - high, from - low) : 0;
  const dx = shift(bounds.minX * zoom + x, bounds.maxX * zoom + x, MARGIN, width - MARGIN);
  const dy = shift(bounds.minY * zoom + y, bounds.maxY * zoom + y, top + MARGIN, height - MARGIN);
  return dx || dy ? { x: x + dx, y: y + dy, zoom } : null;
}
