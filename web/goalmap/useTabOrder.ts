import type { Edge, ReactFlowInstance } from '@xyflow/react';
import type { KeyboardEvent as ReactKeyboardEvent, RefObject } from 'react';
import { focusWhenDrawn, useLoadSequence } from '../core/ui';
import { cardCenter, tabNeighbour } from './gestures';
import type { CanvasNode } from './useGoalLayout';

/**
 * A large map draws only the cards in view, so the browser's Tab would reach only those.
 * Tab and Shift+Tab on a card go to the next card of the map's order instead, bringing
 * it into view first when it is not drawn; past either end focus leaves the map as usual.
 * Returns the canvas's capturing key handler.
 */
export function useTabOrder(
  canvas: RefObject<HTMLElement>,
  instance: ReactFlowInstance<CanvasNode, Edge> | null,
  nodes: readonly CanvasNode[],
): (event: ReactKeyboardEvent) => void {
  const beginFocus = useLoadSequence();
  return (event: ReactKeyboardEvent) => {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey || !instance) return;
    const card = event.target instanceof HTMLElement && event.target.classList.contains('react-flow__node') ? event.target : null;
    const next = card && tabNeighbour(nodes, card.dataset.id ?? '', event.shiftKey ? -1 : 1);
    if (!next) return;
    event.preventDefault();
    const stillAsked = beginFocus();
    const drawn = () => canvas.current?.querySelector<HTMLElement>(`.react-flow__node[data-id="${CSS.escape(next)}"]`);
    const node = nodes.find((item) => item.id === next);
    if (!drawn() && node) {
      const center = cardCenter(node);
      void instance.setCenter(center.x, center.y, { zoom: instance.getZoom() });
    }
    // A drawn card out of view is brought into view by React Flow when it takes focus.
    focusWhenDrawn(drawn, stillAsked);
  };
}
