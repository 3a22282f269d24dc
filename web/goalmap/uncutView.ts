import type { Viewport } from '@xyflow/react';
import { clamp, type Box, type MapRect } from './layout';

/**
 * A view of the map whose edges fall between cards. A card cut by the canvas's edge
 * reads as part of what stands beside it (an edge seems to run into the wrong card),
 * so the views the map moves to by itself show each card whole or not at all.
 */

/**
 * A card counts as whole in view only this far inside the canvas's edge: one closer
 * has its border drawn on the edge and reads as cut.
 */
const EDGE_GAP = 2;
/** The zooms tried step by this factor. */
const ZOOM_STEP = 1.01;


const onScreen = (cards: readonly MapRect[], { x, y, zoom }: Viewport): Box[] =>
  cards.map((card) => ({
    left: card.x * zoom + x,
    top: card.y * zoom + y,
    right: (card.x + card.width) * zoom + x,
    bottom: (card.y + card.height) * zoom + y,
  }));

/** How many cards the canvas's edge cuts at this viewport: cards partly in view, partly out of it. */
export function cutCards(cards: readonly MapRect[], viewport: Viewport, width: number, height: number): number {
  return onScreen(cards, viewport).filter((box) => {
    const shows = box.left < width && box.right > 0 && box.top < height && box.bottom > 0;
    const whole = box.left >= EDGE_GAP && box.top >= EDGE_GAP && box.right <= width - EDGE_GAP && box.bottom <= height - EDGE_GAP;
    return shows && !whole;
  }).length;
}

/**
 * Zooms a step apart from `target` down to `low`, then up from it to `high`: a view that
 * shows more of the map comes before one that shows less.
 */
export function zoomsFrom(target: number, low: number, high: number): number[] {
  const from = clamp(target, low, high);
  const zooms = [from];
  for (let zoom = from / ZOOM_STEP; zoom >= low; zoom /= ZOOM_STEP) zooms.push(zoom);
  for (let zoom = from * ZOOM_STEP; zoom <= high; zoom *= ZOOM_STEP) zooms.push(zoom);
  return zooms;
}

/**
 * The least shift, at most `most`, that moves the spans (each from low to high, along
 * one axis) so that none stands across the canvas's far edge at `edge`; null when
 * none that small does.
 */
function leastShift(spans: readonly (readonly [number, number])[], edge: number, most: number): number | null {
  // Shifted by d, a span stands across the edge for d strictly between these two.
  const across = spans
    .map(([low, high]) => [edge - EDGE_GAP - high, edge - low] as const)
    .filter(([, to]) => to > 0)
    .sort((a, b) => a[0] - b[0]);
  let shift = 0;
  for (const [from, to] of across) {
    if (shift <= from) break;
    shift = Math.max(shift, to);
  }
  return shift <= most ? shift : null;
}

/**
 * The viewport moved right and down from `viewport` by the least that leaves no card
 * across the canvas's right and bottom edges, leaving at most `blank` of the canvas's
 * width and height empty at its left and top; null when that needs more.
 */
function shiftedClear(cards: readonly MapRect[], viewport: Viewport, width: number, height: number, blank: number): Viewport | null {
  const boxes = onScreen(cards, viewport);
  // The cards across the right edge among those in view from top to bottom before any shift down (the most there can be).
  const dx = leastShift(
    boxes.filter((box) => box.top < height && box.bottom > 0).map((box) => [box.left, box.right] as const),
    width,
    blank * width,
  );
  if (dx === null) return null;
  const dy = leastShift(
    boxes.filter((box) => box.left + dx < width && box.right + dx > 0).map((box) => [box.top, box.bottom] as const),
    height,
    blank * height,
  );
  if (dy === null) return null;
  const shifted = { x: viewport.x + dx, y: viewport.y + dy, zoom: viewport.zoom };
  return cutCards(cards, shifted, width, height) ? null : shifted;
}

/**
 * The first of the viewports `place` gives for the zooms that, moved right and down by
 * the least that takes (leaving at most `blank` of the canvas empty at its left and top),
 * cuts no card at the canvas's edge; null when none does.
 */
export function uncutViewport(
  cards: readonly MapRect[],
  width: number,
  height: number,
  place: (zoom: number) => Viewport,
  zooms: readonly number[],
  blank = 0,
): Viewport | null {
  for (const zoom of zooms) {
    const viewport = shiftedClear(cards, place(zoom), width, height, blank);
    if (viewport) return viewport;
  }
  return null;
}
