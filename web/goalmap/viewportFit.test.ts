import { describe, expect, it } from 'vitest';
import type { MapRect } from './layout';
import { cutCards } from './uncutView';
import { fitViewport, revealViewport } from './viewportFit';

/** Goal cards one below the other, 60 apart, the first at (24, 24): a map taller than the canvas. */
const column = (count: number, x = 24): MapRect[] =>
  Array.from({ length: count }, (_, at) => ({ x, y: 24 + at * 125, width: 200, height: 65 }));
const boundsOf = (cards: readonly MapRect[]) => ({
  minX: Math.min(...cards.map((card) => card.x)),
  minY: Math.min(...cards.map((card) => card.y)),
  maxX: Math.max(...cards.map((card) => card.x + card.width)),
  maxY: Math.max(...cards.map((card) => card.y + card.height)),
});

describe('revealViewport', () => {
  const bounds = { minX: 0, minY: 0, maxX: 200, maxY: 50 };
  it.each([
    ['in view already', { x: 100, y: 100, zoom: 1 }, null],
    ['below the view', { x: 100, y: 700, zoom: 1 }, { x: 100, y: 600 - 24 - 50, zoom: 1 }],
    ['left of the view', { x: -500, y: 100, zoom: 2 }, { x: 24, y: 100, zoom: 2 }],
    ['above the top strip', { x: 100, y: 10, zoom: 1 }, { x: 100, y: 40 + 24, zoom: 1 }],
  ] as const)('%s', (_name, viewport, expected) => {
    expect(revealViewport(viewport, bounds, 800, 600, 40)).toEqual(expected);
  });
});

describe('fitViewport', () => {
  it.each([
    ['h: a small graph is centred at zoom >= 1', { minX: 24, minY: 24, maxX: 224, maxY: 89 }, 1000, 600, 'h', { x: 289.2, y: 203.95, zoom: 1.7 }],
    ['h: a graph wider than the canvas starts at 24, 24 at zoom 1', { minX: 0, minY: 10, maxX: 2000, maxY: 300 }, 1000, 600, 'h', { x: 24, y: 14, zoom: 1 }],
    ['v: zoom limited to 1.6 and centred', { minX: -100, minY: 0, maxX: 100, maxY: 500 }, 600, 300, 'v', { x: 300, y: 24, zoom: 1.6 }],
    ['v: zoom at least 0.8, left aligned when too wide', { minX: -500, minY: 0, maxX: 500, maxY: 50 }, 300, 300, 'v', { x: 424, y: 24, zoom: 0.8 }],
    ['h: the legend strip at the top is kept clear', { minX: 0, minY: 10, maxX: 2000, maxY: 300 }, 1000, 600, 'h', { x: 24, y: 54, zoom: 1 }, 40],
    ['v: below the legend strip', { minX: -500, minY: 0, maxX: 500, maxY: 50 }, 300, 300, 'v', { x: 424, y: 64, zoom: 0.8 }, 40],
    // 1000 wide at zoom 1.7 would not fit 1000 - 48 pixels: the zoom that fits, centred.
    ['h: never zoomed past what fits', { minX: 0, minY: 0, maxX: 800, maxY: 100 }, 1000, 600, 'h', { x: 24, y: 240.5, zoom: 1.19 }],
    ['h: too wide even at zoom 1: the top left corner at zoom 1', { minX: 24, minY: 24, maxX: 1464, maxY: 300 }, 1000, 600, 'h', { x: 0, y: 0, zoom: 1 }],
    ['v: right of the controls column', { minX: -100, minY: 0, maxX: 100, maxY: 500 }, 355, 400, 'v', { x: 40 + 24 + 100 * (315 / 220), y: 24, zoom: 315 / 220 }, 0, 40],
  ] as const)('%s', (_name, bounds, width, height, direction, expected, top?: number, left?: number) => {
    const fit = fitViewport([], bounds, width, height, direction, top, left);
    expect(fit.zoom).toBeCloseTo(expected.zoom, 6);
    expect(fit.x).toBeCloseTo(expected.x, 6);
    expect(fit.y).toBeCloseTo(expected.y, 6);
  });
});

describe('fitViewport of a map too large for the canvas', () => {
  it.each([
    // At zoom 1 the fifth card would stand across the bottom edge (24 + 500 to 24 + 565 of 560).
    ['h: zoomed out from 1 until the bottom edge falls between cards', column(40), 1000, 560, 'h', 0, 0],
    ['h: below the legend strip', column(40), 1000, 600, 'h', 40, 0],
    ['v: zoomed from the one fitting the width', column(40, -100), 375, 480, 'v', 0, 40],
    ['h: two columns out of step', [...column(40), ...column(40, 334).map((card) => ({ ...card, y: card.y + 70 }))], 700, 560, 'h', 0, 0],
  ] as const)('%s', (_name, cards, width, height, direction, top, left) => {
    const spec = fitViewport([], boundsOf(cards), width, height, direction, top, left);
    expect(cutCards(cards, spec, width, height)).toBeGreaterThan(0);
    const fit = fitViewport(cards, boundsOf(cards), width, height, direction, top, left);
    expect(cutCards(cards, fit, width, height)).toBe(0);
    expect(fit.zoom).toBeGreaterThanOrEqual(0.8);
    expect(Math.abs(Math.log(fit.zoom / spec.zoom))).toBeLessThan(0.2);
    expect(fit.y).toBeCloseTo(top + 24 - 24 * fit.zoom, 6);
  });
});
