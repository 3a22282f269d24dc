import { useEffect, useState } from 'react';

/**
 * Cards drawn in full within one frame. When more come into view at once (Fit View or
 * zooming out on a large map), the rest stand as plain boxes of their size and are
 * drawn in full a slice per frame, so no single task holds the page for long. Where
 * WebKit draws without a GPU, a frame of thirty cards after Fit View on a large map
 * took well over 100 ms on a loaded machine.
 */
export const CARDS_PER_FRAME = 20;

/** Hands out the frame's budget of full drawings and runs the waiting ones a slice per frame. */
export function createMountSlices(perFrame: number, nextFrame: (run: () => void) => void) {
  let usedThisFrame = 0;
  let frameAsked = false;
  const waiting = new Set<() => void>();

  const frame = () => {
    frameAsked = false;
    usedThisFrame = 0;
    for (const mount of waiting) {
      if (usedThisFrame >= perFrame) break;
      waiting.delete(mount);
      usedThisFrame += 1;
      mount();
    }
    askFrame();
  };
  // A frame is asked for while budget is spent in this one or drawings wait.
  const askFrame = () => {
    if (frameAsked || (usedThisFrame === 0 && waiting.size === 0)) return;
    frameAsked = true;
    nextFrame(frame);
  };

  return {
    /** True when the budget allows a full drawing now; it is then taken. */
    take(): boolean {
      if (usedThisFrame >= perFrame) return false;
      usedThisFrame += 1;
      askFrame();
      return true;
    },
    /** Runs `mount` in a later frame; the function returned drops it (the card went away). */
    wait(mount: () => void): () => void {
      waiting.add(mount);
      askFrame();
      return () => waiting.delete(mount);
    },
  };
}

const slices = createMountSlices(CARDS_PER_FRAME, (run) => requestAnimationFrame(run));

/** Whether a card may draw in full yet: at once within the frame's budget, else in a later frame. */
export function useMountSlice(): boolean {
  const [full, setFull] = useState(() => slices.take());
  useEffect(() => (full ? undefined : slices.wait(() => setFull(true))), [full]);
  return full;
}
