import { BLOCK_GAP, GAP, MARGIN, NODE_SIZE, ROW_GAP, layoutBounds, nodeSize } from './layout';
import type { LayoutEdge, LayoutNode, PositionMap } from './layout';

/** The layered layout: the request sent to the engine and the positions read from its answer. */

export interface ElkRequest {
  id: 'root';
  layoutOptions: Record<string, string>;
  children: { id: string; width: number; height: number }[];
  edges: { id: string; sources: string[]; targets: string[] }[];
}

export const LAYERED_OPTIONS: Readonly<Record<string, string>> = {
  'elk.algorithm': 'layered',
  'elk.direction': 'RIGHT',
  'elk.spacing.nodeNode': '60',
  'elk.layered.spacing.nodeNodeBetweenLayers': '110',
  'elk.spacing.edgeEdge': '12',
  'elk.padding': '[top=24,left=24,bottom=24,right=24]',
};

export function elkRequest(nodes: readonly LayoutNode[], edges: readonly (LayoutEdge & { id: string })[]): ElkRequest {
  return {
    id: 'root',
    layoutOptions: { ...LAYERED_OPTIONS },
    children: nodes.map((node) => ({ id: node.id, ...nodeSize(node.type) })),
    edges: edges.map((edge) => ({ id: edge.id, sources: [edge.source], targets: [edge.target] })),
  };
}

export interface ElkAnswer {
  children?: { id: string; x?: number; y?: number }[];
}

/** The answer's node positions; a missing coordinate counts as 0. Edge routes are not used. */
export function positionsFromElk(answer: ElkAnswer): PositionMap {
  return new Map(
    (answer.children ?? []).map((child) => [
      child.id,
      { x: Number.isFinite(child.x) ? (child.x as number) : 0, y: Number.isFinite(child.y) ? (child.y as number) : 0 },
    ]),
  );
}

/** Plans no edge touches. They stand apart from the layered map, so they are not sent to the engine. */
export function loosePlans(nodes: readonly LayoutNode[], edges: readonly LayoutEdge[]): Set<string> {
  const touched = new Set(edges.flatMap((edge) => [edge.source, edge.target]));
  return new Set(nodes.filter((node) => node.type === 'plan' && !touched.has(node.id)).map((node) => node.id));
}

/** The layered request of a graph: every card but the loose plans. */
export function layeredRequest(nodes: readonly LayoutNode[], edges: readonly (LayoutEdge & { id: string })[]): ElkRequest {
  const loose = loosePlans(nodes, edges);
  return elkRequest(nodes.filter((node) => !loose.has(node.id)), edges);
}

/**
 * The engine's positions with the loose plans added in rows below the map, as wide as
 * the map (one card at least): the map's first view shows goals, not a row of plans.
 */
export function withLoosePlans(positions: PositionMap, nodes: readonly LayoutNode[], edges: readonly LayoutEdge[]): PositionMap {
  const looseIds = loosePlans(nodes, edges);
  const loose = nodes.filter((node) => looseIds.has(node.id));
  if (!loose.length) return positions;
  const map = layoutBounds(nodes, positions) ?? { minX: MARGIN, minY: MARGIN, maxX: MARGIN, maxY: MARGIN - ROW_GAP };
  const plan = NODE_SIZE.plan;
  const columns = Math.max(1, Math.floor((map.maxX - map.minX + BLOCK_GAP) / (plan.width + BLOCK_GAP)));
  const placed = new Map(positions);
  loose.forEach((node, index) => {
    const row = Math.floor(index / columns);
    placed.set(node.id, {
      x: map.minX + (index % columns) * (plan.width + BLOCK_GAP),
      y: map.maxY + ROW_GAP + row * (plan.height + GAP),
    });
  });
  return placed;
}
