import { describe, expect, it } from 'vitest';
import { cardFrame } from './cardFrame';

// Handle boxes as chromium measures them on the drawn cards (left, top; 10 x 10).
const MEASURED = [
  ['goal', 'h', { l: [-2, 27.5], r: [194, 27.5] }],
  ['chip', 'h', { l: [-4, 14], r: [206, 14] }],
  ['plan', 'h', { l: [-4, 22.5], r: [206, 22.5] }],
  ['goal', 'v', { t: [96, -4], b: [96, 59] }],
  ['chip', 'v', { t: [101, -4], b: [101, 32] }],
  ['plan', 'v', { t: [101, -4], b: [101, 49] }],
] as const;

describe('cardFrame', () => {
  it.each(MEASURED)('%s cards in direction %s: a target and a source handle on both sides', (kind, direction, sides) => {
    const frame = cardFrame(kind, direction);
    const expected = Object.entries(sides).flatMap(([id, [x, y]]) =>
      (['target', 'source'] as const).map((type) => ({ id, type, x, y, width: 10, height: 10 })),
    );
    expect(frame.handles).toEqual(expected.map((handle) => expect.objectContaining(handle)));
  });

  it('gives a wish tag one source handle only, and every card its drawn size', () => {
    expect(cardFrame('wish', 'h').handles.map(({ id, type }) => `${type} ${id}`)).toEqual(['source r']);
    expect(cardFrame('wish', 'v').handles.map(({ id, type }) => `${type} ${id}`)).toEqual(['source b']);
    expect(cardFrame('plan', 'v').measured).toEqual({ width: 212, height: 55 });
  });
});
