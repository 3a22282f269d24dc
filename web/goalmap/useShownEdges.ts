import type { Edge } from '@xyflow/react';
import { useMemo, useRef, type MutableRefObject } from 'react';
import type { EdgeEmphasis } from './FlowEdge';
import { edgeSides } from './gestures';
import type { MapEdge } from './graph';
import type { Direction } from './layout';
import type { LastConnection } from './useConnectGestures';
import type { CanvasNode } from './useGoalLayout';

/**
 * The edges as drawn: the sides of the cards they join (the one the user drew last keeps
 * the sides it was drawn on) and their emphasis around the highlighted card. An edge whose
 * sides and emphasis stay the same keeps its object, so moving or selecting one card
 * re-draws only the edges that change, not every edge.
 */
export function useShownEdges(
  nodes: readonly CanvasNode[],
  edges: readonly MapEdge[],
  direction: Direction,
  highlighted: string | null,
  lastConnection: MutableRefObject<LastConnection | null>,
): Edge[] {
  const drawnEdges = useRef(new Map<string, { from: MapEdge; drawn: Edge }>());
  return useMemo(() => {
    const byId = new Map(nodes.map((node) => [node.id, node]));
    const previous = drawnEdges.current;
    const next = new Map<string, { from: MapEdge; drawn: Edge }>();
    const result = edges.map((edge): Edge => {
      const source = byId.get(edge.source);
      const target = byId.get(edge.target);
      const last = lastConnection.current;
      let handles: { sourceHandle?: string; targetHandle?: string } = {};
      if (last && last.from === edge.source && last.to === edge.target) {
        handles = { sourceHandle: last.sourceHandle, targetHandle: last.targetHandle };
      } else if (source && target) {
        handles = edgeSides(source, target, direction);
      }
      const emphasis: EdgeEmphasis = highlighted
        ? edge.source === highlighted || edge.target === highlighted
          ? 'hot'
          : 'dim'
        : undefined;
      const kept = previous.get(edge.id);
      const same =
        kept &&
        kept.from === edge &&
        kept.drawn.sourceHandle === handles.sourceHandle &&
        kept.drawn.targetHandle === handles.targetHandle &&
        kept.drawn.data?.emphasis === emphasis;
      const drawn = same ? kept.drawn : { ...edge, ...handles, data: { ...edge.data, emphasis } };
      next.set(edge.id, { from: edge, drawn });
      return drawn;
    });
    drawnEdges.current = next;
    return result;
  }, [nodes, edges, direction, highlighted, lastConnection]);
}
