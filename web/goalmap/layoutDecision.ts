import type { Direction } from './layout';

/**
 * What the goal map does with a graph handed to it: the one decision of the layout
 * hook, kept apart from React so that every case can be read and tested alone.
 */

/** What the hook remembers between graphs. */
export interface LayoutMemory {
  /** Shape and direction of the graph the cards stand for now; direction null before the first layout. */
  shown: { signature: string; direction: Direction | null };
  /** The user changed the map: the next change of shape keeps every card that stays and places the new ones. */
  incremental: boolean;
  /** The layered request in flight: the shape and direction it was asked for. */
  awaiting: { signature: string; direction: Direction } | null;
}

/** The graph now handed to the hook. */
export interface LayoutInput {
  signature: string;
  direction: Direction;
  cardCount: number;
  /** A finished layout of this shape, direction and row width is known. */
  cached: boolean;
}

export type LayoutStep =
  /** No cards (the page still loads): nothing to place, nothing to ask. */
  | 'clear'
  /** The shape whose layered answer is awaited: that answer places the newest graph. */
  | 'follow'
  /** The shape shown: every card keeps its place, only the data changes. */
  | 'keep'
  /** The user's own change: cards that stay keep their places, new ones go beside their anchors. */
  | 'incremental'
  /** A layout of this shape finished before: used at once. */
  | 'cached'
  /** Narrow screens: the stacked layout, synchronous. */
  | 'stacked'
  /** Wide screens: the layered layout in the worker. */
  | 'worker';

export function nextLayoutStep(memory: LayoutMemory, input: LayoutInput): LayoutStep {
  if (input.cardCount === 0) return 'clear';
  const { awaiting, shown } = memory;
  if (awaiting && awaiting.direction === input.direction && awaiting.signature === input.signature) return 'follow';
  if (shown.direction === input.direction && shown.signature === input.signature) return 'keep';
  if (memory.incremental && shown.direction === input.direction) return 'incremental';
  if (input.cached) return 'cached';
  return input.direction === 'v' ? 'stacked' : 'worker';
}
