import { describe, expect, it } from 'vitest';
import { cardFrame } from './cardFrame';
import { defaultSourceHandle, defaultTargetHandle, edgeSides } from './gestures';
import type { GraphNodeKind } from './graph';

// Where the handles sit is measured on the drawn cards in the browser (tests/e2e):
// every edge has to start and end on a handle the card shows.
describe('cardFrame', () => {
  // Edges run along the map's direction: from a goal, wish or plan to a card after it.
  const kinds = ['goal', 'chip', 'plan', 'wish'] as const;
  const pairs = kinds.filter((kind) => kind !== 'chip').flatMap((source) => kinds.filter((target) => target !== 'wish').map((target) => [source, target] as const));
  it.each((['h', 'v'] as const).flatMap((direction) => pairs.map(([source, target]) => [source, target, direction] as const)))(
    'an edge from a %s card to a %s card after it (direction %s) leaves and enters by handles the cards carry',
    (source, target, direction) => {
      const after = direction === 'h' ? { x: 400, y: 0 } : { x: 0, y: 200 };
      const sides = edgeSides({ type: source, position: { x: 0, y: 0 } }, { type: target, position: after }, direction);
      const carries = (kind: GraphNodeKind, type: 'source' | 'target', id: string) =>
        cardFrame(kind, direction).handles.some((handle) => handle.type === type && handle.id === id);
      expect(carries(source, 'source', sides.sourceHandle)).toBe(true);
      expect(carries(target, 'target', sides.targetHandle)).toBe(true);
      expect(carries(source, 'source', defaultSourceHandle(direction))).toBe(true);
      expect(carries(target, 'target', defaultTargetHandle(direction))).toBe(true);
    },
  );

  it('gives a wish no handle an edge could end on', () => {
    for (const direction of ['h', 'v'] as const) expect(cardFrame('wish', direction).handles.filter((handle) => handle.type === 'target')).toEqual([]);
  });

  it('puts the target and the source handle of a side in one box', () => {
    for (const direction of ['h', 'v'] as const) {
      const handles = cardFrame('goal', direction).handles;
      for (const side of new Set(handles.map((handle) => handle.id))) {
        const [target, source] = handles.filter((handle) => handle.id === side).map(({ x, y, width, height }) => ({ x, y, width, height }));
        expect(source).toEqual(target);
      }
    }
  });

  it('hands every card of a kind and direction the same frame, so unchanged cards stay unchanged', () => {
    expect(cardFrame('plan', 'v')).toBe(cardFrame('plan', 'v'));
    expect(cardFrame('plan', 'v')).not.toBe(cardFrame('plan', 'h'));
  });
});
