import type { Edge } from '@xyflow/react';
import { useEffect, useState, type MouseEvent as ReactMouseEvent, type RefObject } from 'react';
import { toastError, toastSuccess, useSteadyCallback } from '../core/ui';
import { canvasMenuPlace, edgePopoverPlace } from './gestures';
import type { MapEdge } from './graph';

export interface EdgePopoverState {
  edge: MapEdge;
  x: number;
  y: number;
}

interface MenuOptions {
  canvas: RefObject<HTMLElement>;
  edges: readonly MapEdge[];
  onEdgeDelete: (edge: MapEdge) => Promise<void>;
  onCanvasMove: () => void;
  onNodeClick: (id: string | null) => void;
}

/**
 * The canvas's own overlays: the edge's delete popover and the canvas menu, one at a
 * time. Escape anywhere closes the popover, else the canvas menu, else drops the focus.
 */
export function useCanvasMenus({ canvas, edges, onEdgeDelete, onCanvasMove, onNodeClick }: MenuOptions) {
  const [popover, setPopover] = useState<EdgePopoverState | null>(null);
  const [canvasMenu, setCanvasMenu] = useState<{ x: number; y: number } | null>(null);

  const closeOverlays = () => {
    setPopover(null);
    setCanvasMenu(null);
  };

  const canvasPoint = (event: { clientX: number; clientY: number }) => {
    const rect = canvas.current?.getBoundingClientRect();
    return { x: event.clientX - (rect?.left ?? 0), y: event.clientY - (rect?.top ?? 0), rect };
  };

  const openEdgePopover = useSteadyCallback((event: ReactMouseEvent, edge: Edge) => {
    event.preventDefault();
    setCanvasMenu(null);
    const { x, y, rect } = canvasPoint(event);
    const place = edgePopoverPlace(x, y, rect?.width ?? 0);
    const original = edges.find((item) => item.id === edge.id);
    if (original) setPopover({ edge: original, x: place.left, y: place.top });
  });

  const deleteEdge = (edge: MapEdge) => {
    setPopover(null);
    onEdgeDelete(edge).then(
      () => toastSuccess('连线已删除'),
      (error) => toastError(error),
    );
  };

  const openCanvasMenu = useSteadyCallback((event: ReactMouseEvent | MouseEvent) => {
    event.preventDefault();
    setPopover(null);
    onCanvasMove();
    const { x, y, rect } = canvasPoint(event);
    const place = canvasMenuPlace(x, y, rect?.width ?? 0, rect?.height ?? 0);
    setCanvasMenu({ x: place.left, y: place.top });
  });

  const escape = useSteadyCallback(() => {
    if (popover) setPopover(null);
    else if (canvasMenu) setCanvasMenu(null);
    else onNodeClick(null);
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') escape();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [escape]);

  return {
    popover,
    canvasMenu,
    closePopover: () => setPopover(null),
    closeCanvasMenu: () => setCanvasMenu(null),
    closeOverlays,
    openEdgePopover,
    openCanvasMenu,
    deleteEdge,
  };
}
