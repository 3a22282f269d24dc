export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface PopoverPlacement {
  /** Offsets from the button's top-left corner. */
  left: number;
  top: number;
  maxWidth: number;
  maxHeight: number;
}

const EDGE = 8;
const GAP = 6;

/** Largest popover box for a viewport: 300 wide at most, 8 px clear of every edge. */
export function popoverLimits(viewportWidth: number, viewportHeight: number) {
  return {
    maxWidth: Math.max(0, Math.min(300, viewportWidth - 2 * EDGE)),
    maxHeight: Math.max(0, viewportHeight - 2 * EDGE),
  };
}

/**
 * Where a hint's popover goes: below the button and slightly left of it, moved
 * left when it would pass the right margin, flipped above when it would pass the
 * bottom and fits above, and kept 8 px inside the viewport.
 */
export function placePopover(
  button: Rect,
  popover: { width: number; height: number },
  viewport: { width: number; height: number },
): PopoverPlacement {
  const { maxWidth, maxHeight } = popoverLimits(viewport.width, viewport.height);
  const width = Math.min(popover.width, maxWidth);
  const height = Math.min(popover.height, maxHeight);

  let left = -4;
  const rightOverflow = button.left + left + width - (viewport.width - EDGE);
  if (rightOverflow > 0) left -= rightOverflow;
  if (button.left + left < EDGE) left = EDGE - button.left;

  let top = button.bottom - button.top + GAP;
  const passesBottom = button.top + top + height > viewport.height - EDGE;
  const aboveTop = -GAP - height;
  if (passesBottom && button.top + aboveTop >= EDGE) top = aboveTop;
  const lowest = viewport.height - EDGE - height - button.top;
  top = Math.max(EDGE - button.top, Math.min(top, lowest));

  return { left, top, maxWidth, maxHeight };
}
