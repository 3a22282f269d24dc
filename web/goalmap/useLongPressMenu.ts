import { useEffect, useMemo, useRef, type RefObject } from 'react';
import { useSteadyCallback } from '../core/ui';
import { AFTER_LONG_PRESS_MS, LONG_PRESS_MS, SWALLOW_LIFT_MS, movedTooFar } from './gestures';
import type { Point } from './layout';
import type { MenuNodeKind } from './nodeMenu';

interface Pending {
  point: Point;
  timer: number;
}

export interface LongPress {
  /** A long press opened a menu a moment ago: the click its lift makes is not a click. */
  firedJustNow: () => boolean;
  /** React Flow's selection stays as it was while a long press opens its menu. */
  keepsSelection: () => boolean;
}

const kindOf = (card: Element): MenuNodeKind | null =>
  card.classList.contains('react-flow__node-goal') ? 'goal' : card.classList.contains('react-flow__node-plan') ? 'plan' : null;

/** Long-press on a goal or plan card opens its menu on touch screens. */
export function useLongPressMenu(canvas: RefObject<HTMLElement>, open: (id: string, kind: MenuNodeKind, point: Point) => void): LongPress {
  const openMenu = useSteadyCallback(open);
  const firedAt = useRef(0);
  const suppressSelection = useRef(false);

  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    let pending: Pending | null = null;
    let suppressTimer = 0;
    const drop = () => {
      if (pending) window.clearTimeout(pending.timer);
      pending = null;
    };
    const start = (event: TouchEvent) => {
      drop();
      suppressSelection.current = false;
      window.clearTimeout(suppressTimer);
      firedAt.current = 0;
      if (event.touches.length !== 1) return;
      const card = (event.target as Element | null)?.closest?.('.react-flow__node');
      const id = card?.getAttribute('data-id');
      const kind = card && kindOf(card);
      if (!id || !kind) return;
      const point = { x: event.touches[0].clientX, y: event.touches[0].clientY };
      const timer = window.setTimeout(() => {
        pending = null;
        firedAt.current = Date.now();
        suppressSelection.current = true;
        suppressTimer = window.setTimeout(() => (suppressSelection.current = false), AFTER_LONG_PRESS_MS);
        openMenu(id, kind, point);
      }, LONG_PRESS_MS);
      pending = { point, timer };
    };
    const move = (event: TouchEvent) => {
      if (!pending) return;
      const touch = event.touches[0];
      if (event.touches.length !== 1 || (touch && movedTooFar(pending.point, { x: touch.clientX, y: touch.clientY }))) drop();
    };
    const end = (event: TouchEvent) => {
      drop();
      if (firedAt.current && Date.now() - firedAt.current < SWALLOW_LIFT_MS) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    element.addEventListener('touchstart', start, { capture: true, passive: true });
    element.addEventListener('touchmove', move, { capture: true, passive: true });
    element.addEventListener('touchend', end, { capture: true, passive: false });
    element.addEventListener('touchcancel', end, { capture: true, passive: false });
    return () => {
      drop();
      window.clearTimeout(suppressTimer);
      element.removeEventListener('touchstart', start, { capture: true });
      element.removeEventListener('touchmove', move, { capture: true });
      element.removeEventListener('touchend', end, { capture: true });
      element.removeEventListener('touchcancel', end, { capture: true });
    };
  }, [canvas, openMenu]);

  return useMemo(
    () => ({
      firedJustNow: () => Date.now() - firedAt.current < AFTER_LONG_PRESS_MS,
      keepsSelection: () => suppressSelection.current,
    }),
    [],
  );
}
