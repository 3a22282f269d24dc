import { MARGIN, clamp } from './layout';
import type { Bounds, Direction, MapRect } from './layout';
import { uncutViewport, zoomsFrom } from './uncutView';

/** Where the view stands to show the laid-out map, or to bring part of it into view. */

export interface Viewport {
  x: number;
  y: number;
  zoom: number;
}

/** The first view never shows the cards smaller than this: their text stays readable. */
export const READABLE_ZOOM = 0.8;
const MOST_STACKED_ZOOM = 1.6;
const MOST_LAYERED_ZOOM = 1.7;
/**
 * When no readable zoom puts the right and bottom edges between cards, the first view
 * may leave up to this share of the canvas blank at its left and top to put them there.
 */
export const MOST_BLANK = 0.25;

/**
 * The first view of a map too large to show whole: from the one at `target`, zoomed out
 * (never below readable) until its edges fall between cards; failing that, zoomed
 * either way with a blank strip at the left and top; failing that, the one at `target`.
 */
function firstUncut(cards: readonly MapRect[], width: number, height: number, place: (zoom: number) => Viewport, target: number, most: number) {
  return (
    uncutViewport(cards, width, height, place, zoomsFrom(target, READABLE_ZOOM, target)) ??
    uncutViewport(cards, width, height, place, zoomsFrom(target, READABLE_ZOOM, most), MOST_BLANK) ??
    place(target)
  );
}

/**
 * The viewport that shows the laid-out graph in a canvas of W by H pixels. `top`
 * pixels at the top are kept clear (the legend stands there), so the graph is
 * fitted into the canvas below them; on narrow screens `left` pixels at the left
 * too (the controls' column stands there). A graph too large to show whole at a
 * readable zoom starts at its top left corner, its right and bottom edges between
 * cards (see `firstUncut`): the first view cuts no card, so none reads as another's.
 */
export function fitViewport(
  cards: readonly MapRect[],
  bounds: Bounds,
  width: number,
  height: number,
  direction: Direction,
  top = 0,
  left = 0,
): Viewport {
  const bw = Math.max(1, bounds.maxX - bounds.minX);
  const bh = Math.max(1, bounds.maxY - bounds.minY);
  const room = Math.max(1, height - top);
  if (direction === 'v') {
    const across = Math.max(1, width - left);
    const zoom = clamp(across / (bw * 1.1), READABLE_ZOOM, MOST_STACKED_ZOOM);
    const place = (zoom: number) => ({
      x:
        bw * zoom + 2 * MARGIN <= across
          ? left + (across - bw * zoom) / 2 - bounds.minX * zoom
          : left + MARGIN - bounds.minX * zoom,
      y: top + MARGIN - bounds.minY * zoom,
      zoom,
    });
    return firstUncut(cards, width, height, place, zoom, MOST_STACKED_ZOOM);
  }
  const f = Math.min(width / (bw * 1.2), room / (bh * 1.2));
  // Never larger than what shows the whole graph within the margins.
  const fits = Math.min((width - 2 * MARGIN) / bw, (room - 2 * MARGIN) / bh);
  const zoom = Math.min(clamp(2 * f, 1, MOST_LAYERED_ZOOM), fits);
  if (zoom >= 1) {
    return {
      x: (width - bw * zoom) / 2 - bounds.minX * zoom,
      y: top + (room - bh * zoom) / 2 - bounds.minY * zoom,
      zoom,
    };
  }
  return firstUncut(cards, width, height, cornerAt(bounds, top), 1, MOST_LAYERED_ZOOM);
}

/** The viewports that show the map's top left corner `MARGIN` pixels from the canvas's, below the `top` strip. */
export const cornerAt =
  (bounds: Pick<Bounds, 'minX' | 'minY'>, top = 0) =>
  (zoom: number): Viewport => ({ x: MARGIN - bounds.minX * zoom, y: top + MARGIN - bounds.minY * zoom, zoom });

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
