import { describe, expect, it } from 'vitest';
import { blocksPerRow, stackLayout, type StackEdge, type StackNode } from './stackLayout';

describe('stackLayout', () => {
  const goals = (...ids: string[]): StackNode[] => ids.map((id) => ({ id, kind: 'goal' }));
  const sub = (source: string, target: string): StackEdge => ({ source, target, sub: true });

  it('three roots with a sub-goal each form one row of three blocks centred on x = 0', () => {
    const map = stackLayout(goals('a', 'b', 'c', 'a1', 'b1', 'c1'), [sub('a', 'a1'), sub('b', 'b1'), sub('c', 'c1')]);
    expect(Object.fromEntries(map)).toEqual({
      a: { x: -324, y: 0 },
      a1: { x: -324, y: 121 },
      b: { x: -100, y: 0 },
      b1: { x: -100, y: 121 },
      c: { x: 124, y: 0 },
      c1: { x: 124, y: 121 },
    });
  });

  it.each([
    [2, { a: { x: -212, y: 0 }, b: { x: 12, y: 0 }, c: { x: -100, y: 121 + 65 + 80 } }],
    [1, { a: { x: -100, y: 0 }, b: { x: -100, y: 266 }, c: { x: -100, y: 266 + 145 } }],
  ])('%i blocks to a row: the trees wrap into more rows, each row centred on x = 0', (inRow, expected) => {
    const map = stackLayout(goals('a', 'b', 'c', 'a1'), [sub('a', 'a1')], inRow);
    expect({ a: map.get('a'), b: map.get('b'), c: map.get('c') }).toEqual(expected);
  });

  it('a fourth root starts a second row below the first row\'s tallest block + 80', () => {
    const map = stackLayout(goals('a', 'b', 'c', 'd', 'a1'), [sub('a', 'a1')]);
    expect(map.get('d')).toEqual({ x: -100, y: 186 + 80 });
  });

  it('puts wishes on top, centres narrower cards in their block and leftovers at the bottom', () => {
    const nodes: StackNode[] = [
      { id: 'g', kind: 'goal' },
      { id: 'wish:g', kind: 'wish' },
      { id: 'g/chip:habit:1', kind: 'chip' },
      { id: 'plan:9', kind: 'plan' },
    ];
    const map = stackLayout(nodes, [
      { source: 'wish:g', target: 'g', sub: false },
      { source: 'g', target: 'g/chip:habit:1', sub: false },
    ]);
    expect(Object.fromEntries(map)).toEqual({
      'wish:g': { x: -87.5, y: 0 },
      g: { x: -100, y: 118 },
      'g/chip:habit:1': { x: -106, y: 118 + 65 + 56 },
      'plan:9': { x: -106, y: 118 + 65 + 56 + 38 + 80 },
    });
  });

  it('a goal in a parent cycle is a block of its own and its chips go to the leftovers', () => {
    const nodes: StackNode[] = [...goals('r', 'x', 'y'), { id: 'x/chip:note:1', kind: 'chip' }];
    const map = stackLayout(nodes, [sub('x', 'y'), sub('y', 'x'), { source: 'x', target: 'x/chip:note:1', sub: false }]);
    expect(map.get('r')).toEqual({ x: -324, y: 0 });
    expect(map.get('x')).toEqual({ x: -100, y: 0 });
    expect(map.get('y')).toEqual({ x: 124, y: 0 });
    expect(map.get('x/chip:note:1')).toEqual({ x: -106, y: 65 + 80 });
  });

  it('ignores edges with an end outside the nodes', () => {
    expect(Object.fromEntries(stackLayout(goals('a'), [sub('gone', 'a')]))).toEqual({ a: { x: -100, y: 0 } });
  });
});

describe('blocksPerRow', () => {
  // Side by side at the fit's least zoom of 0.8 within its 24 px margins, n columns of
  // the widest card (212) with 24 between them need 0.8 x (236 n - 24) + 48 pixels.
  it.each([
    ['an unmeasured canvas', 0, 3],
    ['a 320 px phone', 298, 1],
    ['a 375 px phone', 353, 1],
    ['just short of two columns', 406, 1],
    ['two columns', 407, 2],
    ['just short of three columns', 595, 2],
    ['three columns', 596, 3],
    ['a 768 px tablet', 746, 3],
    ['never more than three', 2000, 3],
  ])('%s (%i px wide): %i', (_name, width, expected) => {
    expect(blocksPerRow(width)).toBe(expected);
  });
});
