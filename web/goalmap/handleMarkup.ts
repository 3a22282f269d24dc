import type { Position } from '@xyflow/react';

/** The id the goal map's React Flow instance goes by; a handle's data-id starts with it. */
export const MAP_FLOW_ID = 'goal-map';

/** One handle of a card. */
export interface HandleSpec {
  id: string;
  type: 'source' | 'target';
  position: Position;
  /** Whether a connection may start or end at it. */
  connectable: boolean;
}

/**
 * The attributes React Flow's handle component gives its element while no connection is
 * in progress: the classes and data attributes React Flow reads to place a card's edges
 * on its handles and to find the handle under the pointer when a connection is dropped.
 */
export function handleMarkup(nodeId: string, spec: HandleSpec, className: string) {
  const classes = ['react-flow__handle', `react-flow__handle-${spec.position}`, 'nodrag', 'nopan', className, spec.type];
  if (spec.connectable) classes.push('connectable');
  classes.push('connectablestart', 'connectableend');
  if (spec.connectable) classes.push('connectionindicator');
  return {
    'data-handleid': spec.id,
    'data-nodeid': nodeId,
    'data-handlepos': spec.position,
    'data-id': `${MAP_FLOW_ID}-${nodeId}-${spec.id}-${spec.type}`,
    className: classes.join(' '),
  };
}
