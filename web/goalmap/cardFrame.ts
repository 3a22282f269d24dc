import { Position, type NodeHandle } from '@xyflow/react';
import type { GraphNodeKind } from './graph';
import { nodeSize, type Direction, type Size } from './layout';

/**
 * A card's size and the boxes of its handles as the card drawings place them
 * (MapCards.tsx, goalmap.css). React Flow gets them with every node, so it knows
 * which cards lie in view, where an edge meets a card it has not drawn yet and
 * what "fit view" has to show, without drawing every card once to measure it.
 */

/** The handle dot's box: 10 pixels square, centred on the middle of a side. */
const HANDLE = 10;

/** Border widths of each card kind (left, right, top, bottom); the handles sit on the inner edge. */
const BORDER: Readonly<Record<GraphNodeKind, readonly [number, number, number, number]>> = {
  goal: [3, 1, 1, 1],
  chip: [1, 1, 1, 1],
  plan: [1, 1, 1, 1],
  wish: [1.5, 1.5, 1.5, 1.5],
};

const SIDE = { l: Position.Left, r: Position.Right, t: Position.Top, b: Position.Bottom } as const;
type Side = keyof typeof SIDE;

/** In React Flow's own terms: the size as if measured, and the handles' boxes. */
export interface CardFrame {
  measured: Size;
  handles: NodeHandle[];
}

function handleBox(kind: GraphNodeKind, side: Side): { x: number; y: number } {
  const { width, height } = nodeSize(kind);
  const [left, right, top, bottom] = BORDER[kind];
  const middleX = left + (width - left - right) / 2 - HANDLE / 2;
  const middleY = top + (height - top - bottom) / 2 - HANDLE / 2;
  if (side === 'l') return { x: left - HANDLE / 2, y: middleY };
  if (side === 'r') return { x: width - right - HANDLE / 2, y: middleY };
  if (side === 't') return { x: middleX, y: top - HANDLE / 2 };
  return { x: middleX, y: height - bottom - HANDLE / 2 };
}

/**
 * The frame of a card kind in a direction: goal cards, chips and plan cards carry a target
 * and a source handle on both sides of the direction; a wish tag one source handle only.
 */
export function cardFrame(kind: GraphNodeKind, direction: Direction): CardFrame {
  const key = `${kind}#${direction}`;
  let frame = frames.get(key);
  if (!frame) frames.set(key, (frame = buildFrame(kind, direction)));
  return frame;
}

/** One frame object per kind and direction, shared by all cards of that kind. */
const frames = new Map<string, CardFrame>();

function buildFrame(kind: GraphNodeKind, direction: Direction): CardFrame {
  const sides: Side[] = direction === 'h' ? ['l', 'r'] : ['t', 'b'];
  const handles: NodeHandle[] = [];
  for (const side of kind === 'wish' ? sides.slice(1) : sides) {
    const types = kind === 'wish' ? (['source'] as const) : (['target', 'source'] as const);
    for (const type of types) {
      handles.push({ id: side, type, position: SIDE[side], ...handleBox(kind, side), width: HANDLE, height: HANDLE });
    }
  }
  return { measured: nodeSize(kind), handles };
}
