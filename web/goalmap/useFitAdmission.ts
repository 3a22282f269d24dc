import type { Edge, ReactFlowInstance, Viewport } from '@xyflow/react';
import { useEffect, useMemo, useState } from 'react';
import { cardsComingIntoView, createAdmission, fitAllViewport, hiddenCopies, hideWaiting, shownRect } from './fitAdmission';
import { CARDS_PER_FRAME, createMountSlices } from './mountSlices';
import type { CanvasNode } from './useGoalLayout';

/**
 * A map of up to this many cards draws every card. A larger one draws only the cards
 * and edges in view (the nodes' frames tell React Flow where the others stand): mounting
 * some 300 cards at once held the page for half a second. Tab still reaches every card
 * (see useTabOrder).
 */
const DRAW_EVERY_CARD_UP_TO = 60;
export const MIN_ZOOM = 0.15;
export const MAX_ZOOM = 2;
const NONE_WAITING: ReadonlySet<string> = new Set();

export interface FitAdmission {
  drawsOnlyVisible: boolean;
  /** The "Fit View" button's action. */
  fitView: () => void;
  /** The cards and edges to draw: those waiting for their slice are hidden. */
  drawn: { nodes: CanvasNode[]; edges: Edge[] };
}

/**
 * "Fit View" on a large map brings hundreds of cards into view at once. Those wait hidden
 * and come a slice per frame (React Flow draws neither them nor their edges meanwhile);
 * the view moves only once they are hidden, so no task mounts them all. A small map has
 * every card drawn already.
 */
export function useFitAdmission(
  instance: ReactFlowInstance<CanvasNode, Edge> | null,
  nodes: CanvasNode[],
  edges: Edge[],
  size: () => { width: number; height: number; top?: number },
): FitAdmission {
  const drawsOnlyVisible = nodes.length > DRAW_EVERY_CARD_UP_TO;
  const [waiting, setWaiting] = useState(NONE_WAITING);
  const [admission] = useState(() => {
    const nextFrame = (run: () => void) => void requestAnimationFrame(run);
    return createAdmission(createMountSlices(CARDS_PER_FRAME, nextFrame), nextFrame, setWaiting);
  });
  useEffect(() => () => admission.stop(), [admission]);
  const [fitTo, setFitTo] = useState<Viewport | null>(null);
  const fitView = () => {
    const { width, height, top } = size();
    if (!instance || !width || !height) return;
    const to = fitAllViewport(nodes, width, height, MIN_ZOOM, MAX_ZOOM, top);
    if (drawsOnlyVisible) admission.hide(cardsComingIntoView(nodes, shownRect(instance.getViewport(), width, height), shownRect(to, width, height)));
    setFitTo(to);
  };
  // The view moves in the render after the one that hid the cards coming into it.
  useEffect(() => {
    if (fitTo) void instance?.setViewport(fitTo);
  }, [fitTo, instance]);

  const [hidden] = useState(hiddenCopies);
  const drawn = useMemo(() => hideWaiting(nodes, edges, waiting, hidden), [nodes, edges, waiting, hidden]);
  return { drawsOnlyVisible, fitView, drawn };
}
