import type { GraphEdge, GraphNode, GraphNodeKind } from './graph';

/**
 * What every layout of the goal map shares: the cards' sizes and spacing, where a set
 * of cards stands and the hide-done filter. The layouts themselves live beside it
 * (layoutCache, elkRequest, placement, stackLayout, viewportFit).
 */

export type Direction = 'h' | 'v';
export interface Point {
  x: number;
  y: number;
}
export type PositionMap = Map<string, Point>;
export interface Size {
  width: number;
  height: number;
}
/** A rectangle on the map, in the map's own units. */
export interface MapRect {
  x: number;
  y: number;
  width: number;
  height: number;
}
/** A rectangle by its four sides. */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Bounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** The shape the layouts need of a node: its id, its kind and where it stands now. */
export interface LayoutNode {
  id: string;
  type?: string;
  position: Point;
}
export interface LayoutEdge {
  source: string;
  target: string;
}

export const NODE_SIZE: Readonly<Record<GraphNodeKind, Size>> = {
  goal: { width: 200, height: 65 },
  chip: { width: 212, height: 38 },
  wish: { width: 175, height: 38 },
  plan: { width: 212, height: 55 },
};

export const nodeSize = (kind: string | undefined): Size =>
  kind !== undefined && Object.hasOwn(NODE_SIZE, kind) ? NODE_SIZE[kind as GraphNodeKind] : NODE_SIZE.chip;

/** Space between a card and the next in its column. */
export const GAP = 18;
/** Space between the cards of a stacked column. */
export const STACK_GAP = 56;
/** Space between the stacked layout's blocks, and between loose plans in a row. */
export const BLOCK_GAP = 24;
/** Space between the stacked layout's rows, and above the loose plans. */
export const ROW_GAP = 80;
/** Space kept around the map in the first view. */
export const MARGIN = 24;

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function layoutBounds(nodes: readonly LayoutNode[], positions: ReadonlyMap<string, Point>): Bounds | null {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const node of nodes) {
    const at = positions.get(node.id);
    if (!at) continue;
    const size = nodeSize(node.type);
    minX = Math.min(minX, at.x);
    minY = Math.min(minY, at.y);
    maxX = Math.max(maxX, at.x + size.width);
    maxY = Math.max(maxY, at.y + size.height);
  }
  return minX === Infinity ? null : { minX, minY, maxX, maxY };
}

/** The boxes of the nodes that have a position, sized by their kind. */
export function cardBoxes(nodes: readonly LayoutNode[], positions: ReadonlyMap<string, Point>): MapRect[] {
  return nodes.flatMap((node) => {
    const at = positions.get(node.id);
    return at ? [{ x: at.x, y: at.y, ...nodeSize(node.type) }] : [];
  });
}

export const positionsOf = (nodes: readonly LayoutNode[]): PositionMap =>
  new Map(nodes.map((node) => [node.id, node.position]));

/** Nodes moved to their place in the map; a node the map lacks keeps its own position. */
export function applyPositions<N extends LayoutNode>(nodes: readonly N[], positions: ReadonlyMap<string, Point>): N[] {
  return nodes.map((node) => {
    const at = positions.get(node.id);
    return at ? { ...node, position: { x: at.x, y: at.y } } : node;
  });
}

const isDonePlan = (node: GraphNode) => node.type === 'plan' && node.data.kind === 'plan' && node.data.done === true;

export const hasDonePlan = (nodes: readonly GraphNode[]) => nodes.some(isDonePlan);

/** With hide-done on, drops the done plan nodes and every edge at one of them. */
export function hideDoneFilter<N extends GraphNode, E extends GraphEdge>(
  nodes: readonly N[],
  edges: readonly E[],
  hideDone: boolean,
): { nodes: N[]; edges: E[] } {
  const hidden = new Set(hideDone ? nodes.filter(isDonePlan).map((node) => node.id) : []);
  if (hidden.size === 0) return { nodes: [...nodes], edges: [...edges] };
  return {
    nodes: nodes.filter((node) => !hidden.has(node.id)),
    edges: edges.filter((edge) => !hidden.has(edge.source) && !hidden.has(edge.target)),
  };
}
