import { useRef, type MouseEvent } from 'react';

/**
 * Handlers for a dialog's dimming overlay: a click that both began and ended on
 * the overlay itself closes. A press inside the panel that is released over the
 * overlay (selecting text out of a field, say) is not such a click.
 */
export function useOverlayClose(close: () => void) {
  const pressedOnOverlay = useRef(false);
  return {
    onMouseDown: (event: MouseEvent) => {
      pressedOnOverlay.current = event.target === event.currentTarget;
    },
    onClick: (event: MouseEvent) => {
      const onOverlay = pressedOnOverlay.current && event.target === event.currentTarget;
      pressedOnOverlay.current = false;
      if (onOverlay) close();
    },
  };
}
