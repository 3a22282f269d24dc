import { describe, expect, it } from 'vitest';
import { cutCards, uncutViewport, zoomsFrom } from './uncutView';

describe('cutCards', () => {
  const at = (x: number, y: number, zoom = 1) => ({ x, y, zoom });
  it.each([
    ['inside', { x: 100, y: 100, width: 100, height: 50 }, at(0, 0), 0],
    ['across the right edge', { x: 350, y: 100, width: 100, height: 50 }, at(0, 0), 1],
    ['across the bottom edge', { x: 100, y: 280, width: 100, height: 50 }, at(0, 0), 1],
    ['across the left edge, the view moved', { x: 100, y: 100, width: 100, height: 50 }, at(-150, 0), 1],
    ['out of view', { x: 420, y: 100, width: 100, height: 50 }, at(0, 0), 0],
    ['its border on the edge', { x: 299, y: 100, width: 100, height: 50 }, at(0, 0), 1],
    ['whole at zoom 1, cut at zoom 2', { x: 150, y: 100, width: 100, height: 50 }, at(0, 0, 2), 1],
  ] as const)('a card %s', (_name, card, viewport, cut) => {
    expect(cutCards([card], viewport, 400, 300)).toBe(cut);
  });
});

describe('zoomsFrom', () => {
  it('starts at the target, steps down to the least zoom, then up to the greatest', () => {
    const zooms = zoomsFrom(1, 0.8, 1.7);
    const down = zooms.findIndex((zoom) => zoom > 1);
    expect(zooms.slice(0, 2)).toEqual([1, 1 / 1.01]);
    expect(zooms[down]).toBe(1.01);
    expect(Math.min(...zooms.slice(0, down))).toBeGreaterThan(0.8 - 1e-9);
    expect(zooms[down - 1]).toBeLessThan(0.81);
    expect(Math.max(...zooms)).toBeLessThan(1.7 + 1e-9);
    expect(zooms.at(-1)).toBeGreaterThan(1.68);
  });

  it('starts within the range when the target lies outside it', () => {
    expect(zoomsFrom(0.1, 0.15, 0.3)[0]).toBe(0.15);
  });
});

describe('uncutViewport', () => {
  const place = (zoom: number) => ({ x: 10, y: 10, zoom });
  it('takes the first zoom that cuts no card', () => {
    const cards = [{ x: 0, y: 250, width: 100, height: 100 }];
    expect(uncutViewport(cards, 400, 300, place, [1, 0.5, 0.8])?.zoom).toBe(0.5);
  });

  it('finds none when each zoom cuts some card', () => {
    const cards = [
      { x: 0, y: 250, width: 100, height: 100 },
      { x: 700, y: 0, width: 100, height: 100 },
    ];
    expect(uncutViewport(cards, 400, 300, place, [1, 0.5])).toBeNull();
  });

  it('moves right and down by the least that puts the edges between cards, within the blank allowed', () => {
    const cards = [
      { x: 0, y: 0, width: 100, height: 50 },
      { x: 350, y: 0, width: 100, height: 50 },
      { x: 0, y: 260, width: 100, height: 50 },
    ];
    // The second card stands across the right edge until its left one reaches it: 40 pixels;
    // the third across the bottom one until its top does: 30 pixels.
    expect(uncutViewport(cards, 400, 300, place, [1], 0.25)).toEqual({ x: 50, y: 40, zoom: 1 });
    expect(uncutViewport(cards, 400, 300, place, [1], 0.05)).toBeNull();
    expect(uncutViewport(cards, 400, 300, place, [1])).toBeNull();
  });
});
