/**
 * Runs `run` in a task of its own once the browser has drawn the next frame, so that what
 * changed before it is on screen first. The returned function calls it off.
 */
export function afterNextPaint(run: () => void): () => void {
  let timer: number | undefined;
  const frame = requestAnimationFrame(() => {
    timer = window.setTimeout(run, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    window.clearTimeout(timer);
  };
}
