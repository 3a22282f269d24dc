/* Where a popup opened from an anchor in the page goes: the date picker's, the select's and the unit list's. */

export interface PopupPlacement {
  left: number;
  top: number;
  width: number;
}

/** Where a popup goes for its anchor's box, its own height and the viewport. */
export type PlacePopup = (
  anchor: { left: number; top: number; bottom: number; width: number },
  popupHeight: number,
  viewport: { width: number; height: number },
) => PopupPlacement;

/** The space kept between the popup and its anchor, and between the popup and the viewport's edges. */
const GAP = 6;
const EDGE = 8;

/**
 * Placement under the anchor, 6 px below it, or 6 px above it when it would come
 * nearer than 8 px to the viewport's bottom and stays more than 8 px from its top
 * there; at least `minWidth` wide (the anchor's width when wider) and kept 8 px
 * inside the viewport (from the left edge first, when the viewport is narrower).
 */
export const placeUnderAnchor =
  (minWidth: number): PlacePopup =>
  (anchor, popupHeight, viewport) => {
    const width = Math.max(anchor.width, minWidth);
    const left = Math.max(EDGE, Math.min(anchor.left, viewport.width - width - EDGE));
    let top = anchor.bottom + GAP;
    const above = anchor.top - GAP - popupHeight;
    if (top + popupHeight > viewport.height - EDGE && above > EDGE) top = above;
    top = Math.max(EDGE, Math.min(top, viewport.height - popupHeight - EDGE));
    return { left, top, width };
  };
