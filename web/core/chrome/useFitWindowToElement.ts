import { useEffect, type RefObject } from 'react';
import { isDesktopShell } from '../env';
import { afterNextPaint } from '../ui/afterNextPaint';
import type { PhysicalSize, ShellWindow } from '../shell';
import { loadCurrentWindow } from './windowHandle';

const SETTLE_MS = 50;
const MARGIN = 12;

const delay = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * While the calling component is mounted, the window is un-maximised and sized
 * to the element's box (plus a margin), centred; its earlier size and
 * maximised state come back when the component goes away. The window is
 * resized only after the page has drawn its first frame at the old size, so the
 * web view never has to throw that frame away and draw it again.
 */
export function useFitWindowToElement(element: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    if (!isDesktopShell()) return;
    let mounted = true;
    let win: ShellWindow | null = null;
    let wasMaximized = false;
    let before: PhysicalSize | null = null;

    const fit = async () => {
      win = await loadCurrentWindow();
      if (!win || !mounted) return;
      if (await win.isMaximized()) {
        wasMaximized = true;
        await win.toggleMaximize();
      }
      if (!mounted) return;
      before = await win.innerSize();
      await new Promise<void>((resolve) => afterNextPaint(resolve));
      await delay(SETTLE_MS);
      if (!mounted) return;
      const box = element.current?.getBoundingClientRect();
      if (!box || box.width === 0 || box.height === 0) return;
      await win.setSize(Math.ceil(box.width) + MARGIN, Math.ceil(box.height) + MARGIN, true);
      await win.center();
    };
    fit().catch(() => {});

    return () => {
      mounted = false;
      const restore = async () => {
        if (!win || !before) return;
        await win.setSize(before.width, before.height, false);
        if (wasMaximized) await win.toggleMaximize();
        await win.center();
      };
      restore().catch(() => {});
    };
  }, [element]);
}
