import { useLayoutEffect, useRef } from 'react';

/**
 * A chart draws on canvases whose pixel buffers live as long as the canvas
 * elements, and a removed element lives until the script engine's collector
 * gets round to it, which after a page change can take many visits. Sizing
 * the canvases down to nothing as the chart goes away gives their buffers
 * back at once. The returned ref goes on the element that holds the chart;
 * its clean-up runs before the chart library's own, while the canvases are
 * still inside it.
 */
export function useCanvasRelease<T extends HTMLElement>() {
  const box = useRef<T>(null);
  useLayoutEffect(() => {
    const element = box.current;
    return () => {
      element?.querySelectorAll('canvas').forEach((canvas) => {
        canvas.width = 0;
        canvas.height = 0;
      });
    };
  }, []);
  return box;
}
