import { nodeSize, type Direction, type Point } from './layout';

/** The goal map's gesture rules: connections, edge sides and curves, popover and menu places. */

export type HandleId = 'l' | 'r' | 't' | 'b';

export const RULE_SAME_NODE = '起点与终点是同一个节点';
export const RULE_PLAN_TO_PLAN = '计划之间不能连线';
export const RULE_UNSUPPORTED = '只支持 目标→目标 或 目标↔计划 连线';

export const isPlanNodeId = (id: string) => id.startsWith('plan:');

/** Which connections the map accepts; a message says why one is refused, null allows it. */
export function connectionRule(source: string, target: string, isGoal: (id: string) => boolean): string | null {
  const sourceGoal = isGoal(source);
  const targetGoal = isGoal(target);
  if (sourceGoal && targetGoal) return source === target ? RULE_SAME_NODE : null;
  if ((sourceGoal && isPlanNodeId(target)) || (isPlanNodeId(source) && targetGoal)) return null;
  if (isPlanNodeId(source) && isPlanNodeId(target)) return RULE_PLAN_TO_PLAN;
  return RULE_UNSUPPORTED;
}

export interface PlacedCard {
  type?: string;
  position: Point;
}

export function cardCenter(card: PlacedCard): Point {
  const size = nodeSize(card.type);
  return { x: card.position.x + size.width / 2, y: card.position.y + size.height / 2 };
}

/** The sides an edge leaves and enters by: towards each other along the direction of the map. */
export function edgeSides(source: PlacedCard, target: PlacedCard, direction: Direction): { sourceHandle: HandleId; targetHandle: HandleId } {
  const from = cardCenter(source);
  const to = cardCenter(target);
  if (direction === 'v') return from.y <= to.y ? { sourceHandle: 'b', targetHandle: 't' } : { sourceHandle: 't', targetHandle: 'b' };
  return from.x <= to.x ? { sourceHandle: 'r', targetHandle: 'l' } : { sourceHandle: 'l', targetHandle: 'r' };
}

/** The side a connection dropped on a card's body enters by. */
export function dropSide(start: PlacedCard, target: PlacedCard, direction: Direction): HandleId {
  if (direction === 'v') return cardCenter(start).y <= cardCenter(target).y ? 't' : 'b';
  return cardCenter(start).x <= target.position.x ? 'l' : 'r';
}

export const defaultSourceHandle = (direction: Direction): HandleId => (direction === 'h' ? 'r' : 'b');
export const defaultTargetHandle = (direction: Direction): HandleId => (direction === 'h' ? 'l' : 't');

/** The cubic curve between two handle points, and its midpoint. */
export function flowPath(sx: number, sy: number, tx: number, ty: number, direction: Direction) {
  const mx = (sx + tx) / 2;
  const my = (sy + ty) / 2;
  const path =
    direction === 'h'
      ? `M ${sx},${sy} C ${mx},${sy} ${mx},${ty} ${tx},${ty}`
      : `M ${sx},${sy} C ${sx},${my} ${tx},${my} ${tx},${ty}`;
  return { path, midX: mx, midY: my };
}

const UNMEASURED = { width: 400, height: 320 };

/** The edge popover at the pointer, in canvas pixels. */
export function edgePopoverPlace(x: number, y: number, canvasWidth: number) {
  const width = canvasWidth || UNMEASURED.width;
  return { left: Math.max(8, Math.min(x - 60, width - 170)), top: Math.max(8, y - 52) };
}

/** The canvas menu at the pointer, in canvas pixels. */
export function canvasMenuPlace(x: number, y: number, canvasWidth: number, canvasHeight: number) {
  const width = canvasWidth || UNMEASURED.width;
  const height = canvasHeight || UNMEASURED.height;
  return { left: Math.min(Math.max(8, x), Math.max(8, width - 140)), top: Math.min(Math.max(8, y), Math.max(8, height - 88)) };
}

export const LONG_PRESS_MS = 500;
export const LONG_PRESS_SLOP = 8;
/** After a long-press fired: card clicks are ignored this long, and selection changes suppressed. */
export const AFTER_LONG_PRESS_MS = 400;
/** After a long-press fired: the finger's lift is swallowed this long. */
export const SWALLOW_LIFT_MS = 800;

export const movedTooFar = (from: Point, to: Point) => Math.hypot(to.x - from.x, to.y - from.y) > LONG_PRESS_SLOP;

/**
 * The card Tab (step 1) or Shift+Tab (step -1) goes to from the focused one, in the map's
 * order (the order every card is drawn in when all are); null past either end, where focus
 * leaves the map as usual.
 */
export function tabNeighbour(order: readonly { id: string }[], current: string, step: 1 | -1): string | null {
  const at = order.findIndex((card) => card.id === current);
  if (at < 0) return null;
  return order[at + step]?.id ?? null;
}
