import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { isMobileViewport } from './mediaQueries';
import type { PlacePopup, PopupPlacement } from './popupPlacement';

/**
 * A popup opened from an anchor in the page: a bottom sheet on narrow screens,
 * else placed by `place` once its own layout is in the page. While it is open
 * every resize decides the sheet mode again (and places the popup again), and a
 * press outside both the anchor and the popup closes it. Until it is placed the
 * popup is laid out invisibly off screen.
 */
export function useAnchoredPopup<Anchor extends HTMLElement, Popup extends HTMLElement = HTMLDivElement>(
  place: PlacePopup,
) {
  const [open, setOpen] = useState(false);
  const [sheet, setSheet] = useState(false);
  const [placement, setPlacement] = useState<PopupPlacement | null>(null);
  const anchor = useRef<Anchor>(null);
  const popup = useRef<Popup>(null);

  const show = useCallback(() => {
    setSheet(isMobileViewport());
    setPlacement(null);
    setOpen(true);
  }, []);
  const hide = useCallback(() => setOpen(false), []);

  const placePopup = useCallback(() => {
    if (!anchor.current || !popup.current) return;
    const viewport = { width: window.innerWidth, height: window.innerHeight };
    setPlacement(place(anchor.current.getBoundingClientRect(), popup.current.offsetHeight, viewport));
  }, [place]);

  useLayoutEffect(() => {
    if (open && !sheet) placePopup();
  }, [open, sheet, placePopup]);

  useEffect(() => {
    if (!open) return;
    const reposition = () => {
      const narrow = isMobileViewport();
      setSheet(narrow);
      if (!narrow) placePopup();
    };
    const pressOutside = (event: MouseEvent) => {
      const target = event.target as Node;
      if (!anchor.current?.contains(target) && !popup.current?.contains(target)) setOpen(false);
    };
    window.addEventListener('resize', reposition);
    document.addEventListener('mousedown', pressOutside);
    return () => {
      window.removeEventListener('resize', reposition);
      document.removeEventListener('mousedown', pressOutside);
    };
  }, [open, placePopup]);

  const style = sheet
    ? undefined
    : placement
      ? { left: placement.left, top: placement.top, width: placement.width }
      : { left: -9999, top: 0, visibility: 'hidden' as const };

  return { open, sheet, placed: placement !== null, anchor, popup, show, hide, style };
}
