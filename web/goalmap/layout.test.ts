import { describe, expect, it } from 'vitest';
import { buildGoalGraph } from './graph';
import { hideDoneFilter, layoutBounds, type LayoutNode } from './layout';
import { goal, link } from '../testing/goals';

const at = (id: string, type: string, x: number, y: number): LayoutNode => ({ id, type, position: { x, y } });
const positions = (...nodes: LayoutNode[]) => new Map(nodes.map((node) => [node.id, node.position]));

describe('layoutBounds', () => {
  it.each([
    ['one goal', [at('a', 'goal', 10, 20)], { minX: 10, minY: 20, maxX: 210, maxY: 85 }],
    ['unknown kind sized as chip', [at('a', 'other', 0, 0)], { minX: 0, minY: 0, maxX: 212, maxY: 38 }],
    ['plan and wish', [at('p', 'plan', -100, 5), at('w', 'wish', 300, -40)], { minX: -100, minY: -40, maxX: 475, maxY: 60 }],
  ])('%s', (_name, nodes, expected) => {
    expect(layoutBounds(nodes, positions(...nodes))).toEqual(expected);
  });

  it('is none when no node has a position', () => {
    expect(layoutBounds([at('a', 'goal', 0, 0)], new Map())).toBeNull();
  });
});

describe('hideDoneFilter', () => {
  const graph = buildGoalGraph(
    [goal('A')],
    new Map([['A', [link('L1', 'plan', 'd', { entity_done: true }), link('L2', 'plan', 'o'), link('L3', 'habit', 'h')]]]),
    [],
  );

  it('drops done plans and their edges only when on', () => {
    const hidden = hideDoneFilter(graph.nodes, graph.edges, true);
    expect(hidden.nodes.map((node) => node.id)).toEqual(['A', 'plan:o', 'A/chip:habit:h']);
    expect(hidden.edges.map((edge) => edge.id)).toEqual(['e:A->plan:o', 'e:A->A/chip:habit:h']);
    expect(hideDoneFilter(graph.nodes, graph.edges, false).nodes).toHaveLength(4);
  });
});
