import { BLOCK_GAP, MARGIN, NODE_SIZE, ROW_GAP, STACK_GAP, clamp, nodeSize } from './layout';
import type { LayoutEdge, LayoutNode, PositionMap } from './layout';
import { READABLE_ZOOM } from './viewportFit';

/** The stacked layout of narrow screens: trees in columns, a few to a row. */

export interface StackNode {
  id: string;
  kind: string;
}
export interface StackEdge {
  source: string;
  target: string;
  sub: boolean;
}

interface Column {
  ids: string[];
  width: number;
  height: number;
}

function column(ids: string[], kindOf: ReadonlyMap<string, string>): Column {
  const sizes = ids.map((id) => nodeSize(kindOf.get(id)));
  return {
    ids,
    width: sizes.reduce((widest, size) => Math.max(widest, size.width), 0),
    height: sizes.reduce((sum, size) => sum + size.height, 0) + STACK_GAP * Math.max(0, ids.length - 1),
  };
}

function placeColumn(stack: Column, left: number, top: number, kindOf: ReadonlyMap<string, string>, into: PositionMap) {
  let y = top;
  for (const id of stack.ids) {
    const size = nodeSize(kindOf.get(id));
    into.set(id, { x: left + (stack.width - size.width) / 2, y });
    y += size.height + STACK_GAP;
  }
}

export const MAX_BLOCKS_PER_ROW = 3;
const WIDEST_CARD = Math.max(...Object.values(NODE_SIZE).map((size) => size.width));

/**
 * How many trees the stacked layout puts in a row for a canvas `canvasWidth` pixels
 * wide: as many columns of the widest card as the first view shows whole at its
 * least zoom, within its margins; at most three, at least one. An unmeasured
 * canvas gets three.
 */
export function blocksPerRow(canvasWidth: number): number {
  if (!(canvasWidth > 0)) return MAX_BLOCKS_PER_ROW;
  const room = (canvasWidth - 2 * MARGIN) / READABLE_ZOOM;
  return clamp(Math.floor((room + BLOCK_GAP) / (WIDEST_CARD + BLOCK_GAP)), 1, MAX_BLOCKS_PER_ROW);
}

/** Trees in columns, `blocksInRow` blocks to a row, for narrow screens; synchronous and linear. */
export function stackLayout(
  nodes: readonly StackNode[],
  edges: readonly StackEdge[],
  blocksInRow = MAX_BLOCKS_PER_ROW,
): PositionMap {
  const kindOf = new Map(nodes.map((node) => [node.id, node.kind]));
  const inGraph = edges.filter((edge) => kindOf.has(edge.source) && kindOf.has(edge.target));
  const children = new Map<string, string[]>();
  for (const edge of inGraph) children.set(edge.source, [...(children.get(edge.source) ?? []), edge.target]);
  const subGoals = new Set(inGraph.filter((edge) => edge.sub).map((edge) => edge.target));
  const goals = nodes.filter((node) => node.kind === 'goal');

  const taken = new Set<string>();
  const walk = (id: string, into: string[]) => {
    if (taken.has(id)) return;
    taken.add(id);
    into.push(id);
    for (const child of children.get(id) ?? []) walk(child, into);
  };
  const blocks: Column[] = [];
  for (const root of goals.filter((node) => !subGoals.has(node.id))) {
    const ids: string[] = [];
    walk(root.id, ids);
    if (ids.length) blocks.push(column(ids, kindOf));
  }
  for (const node of goals) {
    if (taken.has(node.id)) continue;
    taken.add(node.id);
    blocks.push(column([node.id], kindOf));
  }
  const wishes = nodes.filter((node) => node.kind === 'wish').map((node) => node.id);
  const leftovers = nodes.filter((node) => (node.kind === 'chip' || node.kind === 'plan') && !taken.has(node.id));

  const positions: PositionMap = new Map();
  let y = 0;
  if (wishes.length) {
    const stack = column(wishes, kindOf);
    placeColumn(stack, -stack.width / 2, y, kindOf, positions);
    y += stack.height + ROW_GAP;
  }
  for (let start = 0; start < blocks.length; start += blocksInRow) {
    const row = blocks.slice(start, start + blocksInRow);
    const width = row.reduce((sum, block) => sum + block.width, 0) + BLOCK_GAP * (row.length - 1);
    let x = -width / 2;
    for (const block of row) {
      placeColumn(block, x, y, kindOf, positions);
      x += block.width + BLOCK_GAP;
    }
    y += Math.max(...row.map((block) => block.height)) + ROW_GAP;
  }
  if (leftovers.length) {
    const stack = column(leftovers.map((node) => node.id), kindOf);
    placeColumn(stack, -stack.width / 2, y, kindOf, positions);
  }
  return positions;
}

export const stackInput = (nodes: readonly LayoutNode[], edges: readonly (LayoutEdge & { data?: { kind?: string } })[]) => ({
  nodes: nodes.map((node) => ({ id: node.id, kind: node.type ?? 'chip' })),
  edges: edges.map((edge) => ({ source: edge.source, target: edge.target, sub: edge.data?.kind === 'sub' })),
});
