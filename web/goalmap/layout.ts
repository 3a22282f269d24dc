import type { GraphEdge, GraphNode, GraphNodeKind } from './graph';
import { CHIP_MARK } from './graph';

/**
 * Where the goal map's cards stand: sizes, signatures and the layout cache, the
 * layered request and its answer, the incremental placement after the user's own
 * changes, the stacked layout of narrow screens and the viewport fit.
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

/**
 * The shape of a graph as far as its layout goes: the node ids in order and both ends
 * of every edge. Node data does not count; a goal moved under another parent does.
 */
export const graphSignature = (nodes: readonly { id: string }[], edges: readonly LayoutEdge[]) =>
  `${nodes.map((node) => node.id).join(',')}|${edges.map((edge) => `${edge.source}>${edge.target}`).join(',')}`;

/**
 * The key of a finished layout. A stacked layout also depends on how many trees
 * stand in a row, so that count follows its direction.
 */
export const layoutCacheKey = (direction: Direction, signature: string, blocksInRow = MAX_BLOCKS_PER_ROW) =>
  `${direction === 'v' ? `v/${blocksInRow}` : direction}#${signature}`;

/** Finished layouts, the most recently used kept: cache key to position map. */
export class LayoutCache {
  private readonly entries = new Map<string, PositionMap>();

  constructor(readonly limit: number) {}

  get size() {
    return this.entries.size;
  }

  get(key: string): PositionMap | undefined {
    const positions = this.entries.get(key);
    if (positions) {
      this.entries.delete(key);
      this.entries.set(key, positions);
    }
    return positions;
  }

  set(key: string, positions: PositionMap): void {
    this.entries.delete(key);
    this.entries.set(key, positions);
    while (this.entries.size > this.limit) this.entries.delete(this.entries.keys().next().value as string);
  }

  clear(): void {
    this.entries.clear();
  }
}

/** The layouts of the front end's life: a map re-opened, or switched back to a direction or filter, comes back at once. */
export const layoutCache = new LayoutCache(12);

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

// ---------------------------------------------------------------- layered layout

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

// ---------------------------------------------------------- incremental placement

const GAP = 18;
const STACK_GAP = 56;
/** Space between the layered layout's columns, as the engine is asked to keep. */
const LAYER_GAP = 110;
/** The least space kept between a placed card and any other. */
const CLEARANCE = 12;
/** The placement looks this far (pixels) to either side of its ideal spot, in steps of CROSS_STEP. */
const CROSS_REACH = 1600;
const CROSS_STEP = 16;
/** ... and this many columns (rows on narrow screens) further along the map's direction. */
const FURTHER_COLUMNS = 3;

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const boxOf = (at: Point, size: Size): Box => ({ left: at.x, top: at.y, right: at.x + size.width, bottom: at.y + size.height });

const crowds = (a: Box, b: Box) =>
  a.left < b.right + CLEARANCE && b.left < a.right + CLEARANCE && a.top < b.bottom + CLEARANCE && b.top < a.bottom + CLEARANCE;

/**
 * The spot nearest `ideal` for a box of `size` that keeps its distance from every box
 * in `taken`: first across the map's direction (up and down on wide screens, sideways
 * on narrow ones) in growing steps to either side, then the same a column further on.
 * With no free spot in reach, the ideal spot itself.
 */
export function freeSpot(ideal: Point, size: Size, taken: readonly Box[], direction: Direction): Point {
  const along = direction === 'h' ? size.width + LAYER_GAP : size.height + STACK_GAP;
  for (let column = 0; column <= FURTHER_COLUMNS; column += 1) {
    for (let offset = 0; offset <= CROSS_REACH; offset += CROSS_STEP) {
      for (const cross of offset === 0 ? [0] : [offset, -offset]) {
        const at =
          direction === 'h'
            ? { x: ideal.x + column * along, y: ideal.y + cross }
            : { x: ideal.x + cross, y: ideal.y + column * along };
        const box = boxOf(at, size);
        if (!taken.some((other) => crowds(box, other))) return at;
      }
    }
  }
  return ideal;
}

function anchorOf(node: LayoutNode, edges: readonly LayoutEdge[]): string | undefined {
  if (node.type === 'chip') {
    const at = node.id.indexOf(CHIP_MARK);
    return at > 0 ? node.id.slice(0, at) : undefined;
  }
  return edges.find((edge) => edge.target === node.id)?.source;
}

/** Where a card goes beside its anchor: the next column on wide screens, centred below it on narrow ones. */
function besideAnchor(anchor: Point, anchorSize: Size, size: Size, direction: Direction): Point {
  return direction === 'v'
    ? { x: anchor.x + (anchorSize.width - size.width) / 2, y: anchor.y + anchorSize.height + GAP }
    : { x: anchor.x + anchorSize.width + LAYER_GAP, y: anchor.y };
}

export const edgeKey = (edge: LayoutEdge) => `${edge.source}>${edge.target}`;

/** Whether an edge runs against the map's direction: its target does not stand after its source. */
function runsBack(source: Point, sourceSize: Size, target: Point, direction: Direction) {
  return direction === 'h' ? target.x < source.x + sourceSize.width : target.y < source.y + sourceSize.height;
}

/** The card and every card below it along the edges, never climbing back to `from`. */
function branch(root: string, from: string, edges: readonly LayoutEdge[]): string[] {
  const ids = [root];
  const seen = new Set([root, from]);
  for (let at = 0; at < ids.length; at += 1) {
    for (const edge of edges) {
      if (edge.source === ids[at] && !seen.has(edge.target)) {
        seen.add(edge.target);
        ids.push(edge.target);
      }
    }
  }
  return ids;
}

/**
 * Keeps every card that has a current position where it stands and puts each new
 * card beside its anchor (or beside everything) where it crowds no other card. A
 * card that a new edge (one not in `knownEdges`) points at from behind moves, with
 * the cards below it, to the free spot beside that edge's source, so the edge runs
 * forward. Returns the positions and the ids of the cards placed or moved.
 */
export function placeIncrementally(
  nodes: readonly LayoutNode[],
  edges: readonly LayoutEdge[],
  current: ReadonlyMap<string, Point>,
  direction: Direction,
  knownEdges: ReadonlySet<string> = new Set(edges.map(edgeKey)),
): { positions: PositionMap; moved: string[] } {
  const kindOf = new Map(nodes.map((node) => [node.id, node.type]));
  const sizeOf = (id: string) => nodeSize(kindOf.get(id));
  const placed: PositionMap = new Map();
  for (const node of nodes) {
    const at = current.get(node.id);
    if (at) placed.set(node.id, at);
  }
  const moved: string[] = [];
  const boxesBut = (skip: ReadonlySet<string>) =>
    [...placed].filter(([id]) => !skip.has(id)).map(([id, at]) => boxOf(at, sizeOf(id)));

  for (const edge of edges) {
    if (knownEdges.has(edgeKey(edge))) continue;
    const source = placed.get(edge.source);
    const target = placed.get(edge.target);
    if (!source || !target || !current.has(edge.target) || !runsBack(source, sizeOf(edge.source), target, direction)) continue;
    const ids = branch(edge.target, edge.source, edges).filter((id) => placed.has(id));
    const group = new Set(ids);
    const block = layoutBounds(
      ids.map((id) => ({ id, type: kindOf.get(id), position: placed.get(id) as Point })),
      placed,
    ) as Bounds;
    const ideal = besideAnchor(source, sizeOf(edge.source), sizeOf(edge.target), direction);
    const spot = freeSpot(
      { x: ideal.x - (target.x - block.minX), y: ideal.y - (target.y - block.minY) },
      { width: block.maxX - block.minX, height: block.maxY - block.minY },
      boxesBut(group),
      direction,
    );
    const dx = spot.x - block.minX;
    const dy = spot.y - block.minY;
    for (const id of ids) {
      const at = placed.get(id) as Point;
      placed.set(id, { x: at.x + dx, y: at.y + dy });
      moved.push(id);
    }
  }

  for (const node of nodes) {
    if (placed.has(node.id)) continue;
    const size = nodeSize(node.type);
    const anchorId = anchorOf(node, edges);
    const anchor = anchorId !== undefined && current.has(anchorId) ? placed.get(anchorId) : undefined;
    let ideal: Point;
    if (anchor && anchorId !== undefined) {
      ideal = besideAnchor(anchor, sizeOf(anchorId), size, direction);
    } else {
      const all = boxesBut(new Set());
      if (direction === 'v') ideal = { x: -size.width / 2, y: all.length ? Math.max(...all.map((box) => box.bottom)) + STACK_GAP : 0 };
      else ideal = { x: all.length ? Math.max(...all.map((box) => box.right)) + LAYER_GAP : 0, y: all.length ? Math.min(...all.map((box) => box.top)) : 0 };
    }
    placed.set(node.id, freeSpot(ideal, size, boxesBut(new Set()), direction));
    moved.push(node.id);
  }
  return { positions: placed, moved };
}

// ------------------------------------------------------------------ stacked layout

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

const MAX_BLOCKS_PER_ROW = 3;
const BLOCK_GAP = 24;
const ROW_GAP = 80;
const WIDEST_CARD = Math.max(...Object.values(NODE_SIZE).map((size) => size.width));

/**
 * How many trees the stacked layout puts in a row for a canvas `canvasWidth` pixels
 * wide: as many columns of the widest card as the first view shows whole at its
 * least zoom, within its margins; at most three, at least one. An unmeasured
 * canvas gets three.
 */
export function blocksPerRow(canvasWidth: number): number {
  if (!(canvasWidth > 0)) return MAX_BLOCKS_PER_ROW;
  const room = (canvasWidth - 2 * MARGIN) / MIN_STACKED_ZOOM;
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

// ------------------------------------------------------------------- viewport fit

export interface Viewport {
  x: number;
  y: number;
  zoom: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const MARGIN = 24;
/** The fit never shows a stacked layout smaller than this. */
const MIN_STACKED_ZOOM = 0.8;

/**
 * The viewport that shows the laid-out graph in a canvas of W by H pixels. `top`
 * pixels at the top are kept clear (the legend stands there), so the graph is
 * fitted into the canvas below them; on narrow screens `left` pixels at the left
 * too (the controls' column stands there).
 */
export function fitViewport(bounds: Bounds, width: number, height: number, direction: Direction, top = 0, left = 0): Viewport {
  const bw = Math.max(1, bounds.maxX - bounds.minX);
  const bh = Math.max(1, bounds.maxY - bounds.minY);
  const room = Math.max(1, height - top);
  if (direction === 'v') {
    const across = Math.max(1, width - left);
    const zoom = clamp(across / (bw * 1.1), MIN_STACKED_ZOOM, 1.6);
    const x =
      bw * zoom + 2 * MARGIN <= across
        ? left + (across - bw * zoom) / 2 - bounds.minX * zoom
        : left + MARGIN - bounds.minX * zoom;
    return { x, y: top + MARGIN - bounds.minY * zoom, zoom };
  }
  const f = Math.min(width / (bw * 1.2), room / (bh * 1.2));
  // Never larger than what shows the whole graph within the margins.
  const fits = Math.min((width - 2 * MARGIN) / bw, (room - 2 * MARGIN) / bh);
  const zoom = Math.min(clamp(2 * f, 1, 1.7), fits);
  if (zoom >= 1) {
    return {
      x: (width - bw * zoom) / 2 - bounds.minX * zoom,
      y: top + (room - bh * zoom) / 2 - bounds.minY * zoom,
      zoom,
    };
  }
  return { x: MARGIN - bounds.minX, y: top + MARGIN - bounds.minY, zoom: 1 };
}

/**
 * The viewport moved as little as it takes to show `bounds` whole, within the margins
 * and below the `top` strip, at the same zoom; null when it shows them already. A box
 * larger than the canvas shows its top left corner.
 */
export function revealViewport(viewport: Viewport, bounds: Bounds, width: number, height: number, top = 0): Viewport | null {
  const { x, y, zoom } = viewport;
  const shift = (low: number, high: number, from: number, to: number) =>
    low < from ? from - low : high > to ? Math.max(to - high, from - low) : 0;
  const dx = shift(bounds.minX * zoom + x, bounds.maxX * zoom + x, MARGIN, width - MARGIN);
  const dy = shift(bounds.minY * zoom + y, bounds.maxY * zoom + y, top + MARGIN, height - MARGIN);
  return dx || dy ? { x: x + dx, y: y + dy, zoom } : null;
}
