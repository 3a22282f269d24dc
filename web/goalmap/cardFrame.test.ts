import { describe, expect, it } from 'vitest';
import { cardFrame } from './cardFrame';

// Where the handles sit is measured on the drawn cards in the browser (tests/e2e):
// every edge has to start and end on a handle the card shows.
describe('cardFrame', () => {
  it.each([
    ['goal', 'h', ['target l', 'source l', 'target r', 'source r']],
    ['chip', 'v', ['target t', 'source t', 'target b', 'source b']],
    ['plan', 'h', ['target l', 'source l', 'target r', 'source r']],
    ['wish', 'h', ['source r']],
    ['wish', 'v', ['source b']],
  ] as const)('%s cards in direction %s carry %j', (kind, direction, handles) => {
    expect(cardFrame(kind, direction).handles.map(({ type, id }) => `${type} ${id}`)).toEqual(handles);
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
