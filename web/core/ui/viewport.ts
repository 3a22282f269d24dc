export const NARROW_VIEWPORT_QUERY = '(max-width: 768px)';

/** Whether the viewport is narrow (768 px or less) at the moment of the call. */
export function isMobileViewport(): boolean {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return false;
  return window.matchMedia(NARROW_VIEWPORT_QUERY).matches;
}
