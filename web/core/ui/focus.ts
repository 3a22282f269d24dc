import { useEffect, useRef, type RefObject } from 'react';
import { useLayer } from './layers';

/** Id of the frame's scrolling content area, where the focus goes back when nothing else can take it. */
export const CONTENT_AREA_ID = 'app-content';

export const TABBABLE_SELECTOR = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(', ');

export function tabbables(panel: HTMLElement): HTMLElement[] {
  return Array.from(panel.querySelectorAll<HTMLElement>(TABBABLE_SELECTOR)).filter(isRendered);
}

function isRendered(element: HTMLElement): boolean {
  for (let node: HTMLElement | null = element; node; node = node.parentElement) {
    if (getComputedStyle(node).display === 'none') return false;
  }
  return true;
}

/** Each time `open` becomes true, the element takes the focus. */
export function useAutoFocus(open: boolean, element: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    if (open) element.current?.focus();
  }, [open, element]);
}

/**
 * Keeps the keyboard inside an open panel and gives the focus back when it
 * closes. The panel is a layer: Tab and Escape reach it only while it lies on
 * top of every other open layer. Answers whether it lies on top now.
 */
export function useFocusTrap(
  open: boolean,
  panel: RefObject<HTMLElement | null>,
  initial: 'first' | 'panel' = 'first',
  onEscape?: () => void,
): () => boolean {
  const isTop = useLayer(open, (event) => {
    if (event.key === 'Escape') {
      onEscape?.();
      return true;
    }
    if (event.key === 'Tab' && panel.current) {
      trapTab(event, panel.current);
      return true;
    }
    return false;
  });

  const opener = useRef<Element | null>(null);
  const neighbours = useRef<HTMLElement[]>([]);
  useEffect(() => {
    if (!open) return;
    opener.current = document.activeElement;
    neighbours.current = tabbableNeighbours(opener.current);
    const element = panel.current;
    if (element && !element.contains(document.activeElement)) {
      const first = initial === 'first' ? tabbables(element)[0] : undefined;
      (first ?? element).focus();
    }
    return () => {
      const back = opener.current;
      const around = neighbours.current;
      opener.current = null;
      neighbours.current = [];
      if (back instanceof HTMLElement && back !== document.body && back.isConnected) back.focus();
      else (around.find((element) => element.isConnected) ?? document.getElementById(CONTENT_AREA_ID))?.focus();
    };
  }, [open, panel, initial]);

  return isTop;
}

/**
 * The tabbable elements after and before `opener` in the content area, nearest
 * first: when what opened a panel is gone by the time it closes (a checked-in
 * row leaves its list), the one that took its place has the user's next step.
 */
function tabbableNeighbours(opener: Element | null): HTMLElement[] {
  const area = document.getElementById(CONTENT_AREA_ID);
  if (!(opener instanceof HTMLElement) || !area?.contains(opener)) return [];
  const all = tabbables(area);
  const at = all.indexOf(opener);
  if (at < 0) return [];
  return [...all.slice(at + 1, at + 2), ...all.slice(Math.max(0, at - 1), at)];
}

function trapTab(event: KeyboardEvent, panel: HTMLElement): void {
  const items = tabbables(panel);
  const active = document.activeElement;
  if (items.length === 0) {
    event.preventDefault();
    panel.focus();
    return;
  }
  const first = items[0];
  const last = items[items.length - 1];
  if (!panel.contains(active)) {
    event.preventDefault();
    first.focus();
  } else if (event.shiftKey && (active === first || active === panel)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  }
}

/** Animation frames to wait for an element brought into view to be drawn. */
const DRAW_FRAMES = 120;

/**
 * Focuses what `find` gives as soon as it is drawn, for views that draw only what is in
 * view: the caller has just brought it into view. Looks again once the task that moved
 * the view has drawn (the element that had focus may be gone by then, and focus must not
 * rest on the page until the next frame), then each frame. Stops waiting after a number
 * of frames, or once `current` answers false (a newer request, or the view went away).
 */
export function focusWhenDrawn(find: () => HTMLElement | null | undefined, current: () => boolean): void {
  let tries = 0;
  const attempt = () => {
    if (!current()) return;
    const element = find();
    tries += 1;
    if (element) element.focus({ preventScroll: true });
    else if (tries === 1) queueMicrotask(attempt);
    else if (tries <= DRAW_FRAMES) requestAnimationFrame(attempt);
  };
  attempt();
}
