import { useRef, type MouseEvent } from 'react';
import { isDesktopShell } from '../env';
import { useWindowHandle } from './windowHandle';

const DOUBLE_PRESS_MS = 350;
const DOUBLE_PRESS_PX = 6;
const ALWAYS_EXCLUDED = '.win-controls, button, a, input, select, textarea';

const ignore = () => {};

/** Whether a press on a drag region must act normally instead of moving the window. */
export function isIgnoredPress(event: Pick<MouseEvent, 'button' | 'target'>, exclusion: string): boolean {
  if (!isDesktopShell() || event.button !== 0) return true;
  const target = event.target;
  if (!(target instanceof HTMLElement)) return true;
  if (target.closest(ALWAYS_EXCLUDED)) return true;
  return exclusion !== '' && target.closest(exclusion) !== null;
}

/**
 * Makes an element the window's drag region: a primary press on its bare parts
 * moves the window, and (when asked) a double click toggles maximised.
 */
export function useWindowDrag(exclusion: string, maximiseOnDoubleClick = true) {
  const { ref } = useWindowHandle();
  const lastPress = useRef({ time: 0, x: 0, y: 0 });

  const onMouseDown = (event: MouseEvent) => {
    if (isIgnoredPress(event, exclusion)) return;
    const win = ref.current;
    if (!maximiseOnDoubleClick) {
      win?.startDragging().catch(ignore);
      return;
    }
    const now = Date.now();
    const last = lastPress.current;
    const secondPress =
      now - last.time < DOUBLE_PRESS_MS &&
      Math.abs(event.screenX - last.x) < DOUBLE_PRESS_PX &&
      Math.abs(event.screenY - last.y) < DOUBLE_PRESS_PX;
    if (secondPress) {
      lastPress.current = { time: 0, x: 0, y: 0 };
      return;
    }
    lastPress.current = { time: now, x: event.screenX, y: event.screenY };
    win?.startDragging().catch(ignore);
  };

  const onDoubleClick = (event: MouseEvent) => {
    if (!maximiseOnDoubleClick || isIgnoredPress(event, exclusion)) return;
    ref.current?.toggleMaximize().catch(ignore);
  };

  return { onMouseDown, onDoubleClick };
}
