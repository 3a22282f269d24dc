import { render } from '@testing-library/react';
import { Handle, Position, ReactFlow, type Node, type NodeTypes } from '@xyflow/react';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { cardFrame } from './cardFrame';
import type { GraphNodeKind } from './graph';
import { MAP_FLOW_ID } from './handleMarkup';
import type { Direction } from './layout';
import { CARD_TYPES, DirectionContext } from './MapCards';

const DATA: Record<GraphNodeKind, Record<string, unknown>> = {
  goal: { title: '今年更健康', icon: '🎯', status: 'active', pct: 40, progressText: '4/10' },
  chip: { title: '早睡', linkKind: 'habit' },
  plan: { title: '散步', planWhen: 'today', planDate: '2026-03-10' },
  wish: { title: '去看海' },
};

/** Every handle drawn in a card, its attributes as the page has them, with the card's own id taken out. */
function handlesOf(container: HTMLElement, id: string) {
  const card = container.querySelector(`.react-flow__node[data-id="${id}"]`);
  return [...(card?.querySelectorAll('.react-flow__handle') ?? [])].map((handle) =>
    Object.fromEntries(
      [...handle.attributes].map(({ name, value }) => [
        name,
        name === 'class' ? value.split(' ').sort().join(' ') : value.replaceAll(id, '<card>'),
      ]),
    ),
  );
}

describe('card handles', () => {
  // jsdom has no ResizeObserver; React Flow only needs one to exist here.
  beforeAll(() => vi.stubGlobal('ResizeObserver', class { observe() {} unobserve() {} disconnect() {} }));
  afterAll(() => vi.unstubAllGlobals());

  const draw = (direction: Direction, nodes: Node[], nodeTypes: NodeTypes = CARD_TYPES) =>
    render(
      <DirectionContext.Provider value={direction}>
        <div style={{ width: 800, height: 600 }}>
          <ReactFlow id={MAP_FLOW_ID} nodes={nodes} edges={[]} nodeTypes={nodeTypes} />
        </div>
      </DirectionContext.Provider>,
    ).container;
  const node = (id: string, kind: string, direction: Direction, selected = false): Node => ({
    id,
    type: kind,
    position: { x: 0, y: 0 },
    data: DATA[kind as GraphNodeKind] ?? {},
    ...cardFrame(kind === 'reference' ? 'wish' : (kind as GraphNodeKind), direction),
    selected,
  });

  it.each<[GraphNodeKind, Direction]>([
    ['goal', 'h'],
    ['chip', 'h'],
    ['plan', 'v'],
  ])("a %s card's handles (%s) are drawn as React Flow's own whether it is selected or not", (kind, direction) => {
    const container = draw(direction, [node('live', kind, direction, true), node('plain', kind, direction)]);
    const live = handlesOf(container, 'live');
    expect(live.length).toBe(cardFrame(kind, direction).handles.length);
    expect(handlesOf(container, 'plain')).toEqual(live);
  });

  it("a wish tag's one handle is drawn as React Flow's own handle that takes no connection", () => {
    const reference = () => <Handle type="source" id="r" position={Position.Right} className="gmf-handle gmf-handle--never" isConnectable={false} />;
    const container = draw('h', [node('wish', 'wish', 'h'), node('reference', 'reference', 'h')], { ...CARD_TYPES, reference });
    expect(handlesOf(container, 'wish')).toEqual(handlesOf(container, 'reference'));
    expect(handlesOf(container, 'wish')).toHaveLength(1);
  });
});
