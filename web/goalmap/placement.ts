import { CHIP_MARK } from './graph';
import { GAP, STACK_GAP, layoutBounds, nodeSize } from './layout';
import type { Bounds, Box, Direction, LayoutEdge, LayoutNode, Point, PositionMap, Size } from './layout';

/** Incremental placement: new cards and edges find a free spot after the user's own changes. */

/** Space between the layered layout's columns, as the engine is asked to keep. */
const LAYER_GAP = 110;
/** The least space kept between a placed card and any other. */
const CLEARANCE = 12;
/** The placement looks this far (pixels) to either side of its ideal spot, in steps of CROSS_STEP. */
const CROSS_REACH = 1600;
const CROSS_STEP = 16;
/** ... and this many columns (rows on narrow screens) further along the map's direction. */
const FURTHER_COLUMNS = 3;


const boxOf = (at: Point, size: Size): Box => ({ left: at.x, top: at.y, right: at.x + size.width, bottom: at.y + size.height });

const crowds = (a: Box, b: Box) =>
  a.left < b.right + CLEARANCE && b.left < a.right + CLEARANCE && a.top < b.bottom + CLEARANCE && b.top < a.bottom + CLEARANCE;

/** Points along an edge are looked at this far apart (pixels) when it is tested against the cards. */
const EDGE_SAMPLE = 6;

/**
 * Whether the edge the map would draw from the card in `from` to the card in `to` runs
 * through a card of `others`: it leaves and enters the facing sides' middles and bends
 * as the map's edges do (a cubic curve with both control points halfway along the
 * direction). An edge running under a card reads as that card's.
 */
export function edgeCrosses(from: Box, to: Box, others: readonly Box[], direction: Direction): boolean {
  const mid = (box: Box) => ({ x: (box.left + box.right) / 2, y: (box.top + box.bottom) / 2 });
  const a = mid(from);
  const b = mid(to);
  const forward = direction === 'h' ? a.x <= b.x : a.y <= b.y;
  const start = direction === 'h' ? { x: forward ? from.right : from.left, y: a.y } : { x: a.x, y: forward ? from.bottom : from.top };
  const end = direction === 'h' ? { x: forward ? to.left : to.right, y: b.y } : { x: b.x, y: forward ? to.top : to.bottom };
  // The curve stays inside the box its end points span: only cards reaching into it can be crossed.
  const span = { left: Math.min(start.x, end.x), right: Math.max(start.x, end.x), top: Math.min(start.y, end.y), bottom: Math.max(start.y, end.y) };
  const near = others.filter((box) => box.left <= span.right && span.left <= box.right && box.top <= span.bottom && span.top <= box.bottom);
  if (near.length === 0) return false;
  const half = direction === 'h' ? (start.x + end.x) / 2 : (start.y + end.y) / 2;
  const c1 = direction === 'h' ? { x: half, y: start.y } : { x: start.x, y: half };
  const c2 = direction === 'h' ? { x: half, y: end.y } : { x: end.x, y: half };
  const steps = Math.max(16, Math.ceil((span.right - span.left + span.bottom - span.top) / EDGE_SAMPLE));
  for (let step = 1; step < steps; step += 1) {
    const t = step / steps;
    const u = 1 - t;
    const x = u * u * u * start.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x;
    const y = u * u * u * start.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y;
    if (near.some((box) => x > box.left && x < box.right && y > box.top && y < box.bottom)) return true;
  }
  return false;
}

/**
 * The spot nearest `ideal` for a box of `size` that keeps its distance from every box
 * in `taken`: first across the map's direction (up and down on wide screens, sideways
 * on narrow ones) in growing steps to either side, then the same a column further on.
 * With `anchor` (the card the new one hangs on, one of `taken`), the edge between the
 * two must run through no other card. With no free spot in reach, the ideal spot itself.
 */
export function freeSpot(ideal: Point, size: Size, taken: readonly Box[], direction: Direction, anchor?: Box): Point {
  const isAnchor = (box: Box) =>
    !!anchor && box.left === anchor.left && box.top === anchor.top && box.right === anchor.right && box.bottom === anchor.bottom;
  const others = taken.filter((box) => !isAnchor(box));
  const along = direction === 'h' ? size.width + LAYER_GAP : size.height + STACK_GAP;
  for (let column = 0; column <= FURTHER_COLUMNS; column += 1) {
    for (let offset = 0; offset <= CROSS_REACH; offset += CROSS_STEP) {
      for (const cross of offset === 0 ? [0] : [offset, -offset]) {
        const at =
          direction === 'h'
            ? { x: ideal.x + column * along, y: ideal.y + cross }
            : { x: ideal.x + cross, y: ideal.y + column * along };
        const box = boxOf(at, size);
        if (taken.some((other) => crowds(box, other))) continue;
        if (!anchor || !edgeCrosses(anchor, box, others, direction)) return at;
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
    const taken = boxesBut(new Set());
    let anchorBox: Box | undefined;
    if (anchor && anchorId !== undefined) {
      ideal = besideAnchor(anchor, sizeOf(anchorId), size, direction);
      anchorBox = boxOf(anchor, sizeOf(anchorId));
    } else {
      const all = boxesBut(new Set());
      if (direction === 'v') ideal = { x: -size.width / 2, y: all.length ? Math.max(...all.map((box) => box.bottom)) + STACK_GAP : 0 };
      else ideal = { x: all.length ? Math.max(...all.map((box) => box.right)) + LAYER_GAP : 0, y: all.length ? Math.min(...all.map((box) => box.top)) : 0 };
    }
    placed.set(node.id, freeSpot(ideal, size, taken, direction, anchorBox));
    moved.push(node.id);
  }
  return { positions: placed, moved };
}
