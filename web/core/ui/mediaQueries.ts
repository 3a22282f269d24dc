import { useEffect, useState } from 'react';

/**
 * The stylesheet's phone layout (768 px and below): drawer sidebar, bottom
 * navigation, and form panels and popups as bottom sheets. Widgets that pick a
 * variant by width ask this query, so they always agree with the styles.
 */
export const PHONE_QUERY = '(max-width: 768px)';
/** The stylesheet's small-phone layout (576 px and below): tighter paddings, two-column grids, compact figures. */
export const SMALL_PHONE_QUERY = '(max-width: 576px)';
export const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';

const mediaList = (query: string): MediaQueryList | null =>
  typeof window !== 'undefined' && typeof window.matchMedia === 'function' ? window.matchMedia(query) : null;

/** Whether the viewport is in the phone layout at the moment of the call. */
export function isMobileViewport(): boolean {
  return mediaList(PHONE_QUERY)?.matches ?? false;
}

/** Whether a media query matches, followed live through its change event. */
export function useMediaQuery(query: string): boolean {
  const [matches, setMatches] = useState(() => mediaList(query)?.matches ?? false);
  useEffect(() => {
    const list = mediaList(query);
    if (!list) return;
    const update = () => setMatches(list.matches);
    update();
    list.addEventListener('change', update);
    return () => list.removeEventListener('change', update);
  }, [query]);
  return matches;
}
