import { useEffect, useRef, useState } from 'react';
import { isDesktopShell } from '../env';
import type { ShellWindow } from '../shell';

/** The calling window's handle, from the shell's window binding loaded on first use. */
export async function loadCurrentWindow(): Promise<ShellWindow | null> {
  const binding = await import('../shell/window');
  return binding.currentWindow();
}

/**
 * The calling window's handle, kept in a reference for event handlers and in
 * state to re-render once it is there. Missing outside the desktop shell, while
 * loading, and when the binding cannot be loaded.
 */
export function useWindowHandle() {
  const ref = useRef<ShellWindow | null>(null);
  const [handle, setHandle] = useState<ShellWindow | null>(null);
  useEffect(() => {
    if (!isDesktopShell()) return;
    let mounted = true;
    loadCurrentWindow()
      .then((win) => {
        if (!mounted || !win) return;
        ref.current = win;
        setHandle(win);
      })
      .catch(() => {});
    return () => {
      mounted = false;
    };
  }, []);
  return { ref, handle };
}

/** Closes the calling window; resolves whatever happens. */
export async function closeCurrentWindow(): Promise<void> {
  try {
    await (await loadCurrentWindow())?.close();
  } catch {
    // the window stays as it was
  }
}
