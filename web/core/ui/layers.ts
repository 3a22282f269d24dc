import { useEffect, useRef } from 'react';

/**
 * Stack of open layers (dialogs, sheets, pickers, popovers, the drawer). Key
 * presses are taken once, in the capture phase before any other handler of the
 * page, and offered to the layers from the top down until one takes them: one
 * Escape closes one layer and Tab stays in the panel that lies on top. A layer
 * answers true for a key it took.
 */
export type LayerKeyHandler = (event: KeyboardEvent) => boolean;

interface Layer {
  onKeyDown: LayerKeyHandler;
}

const stack: Layer[] = [];

function dispatch(event: KeyboardEvent): void {
  for (let i = stack.length - 1; i >= 0; i--) {
    if (stack[i].onKeyDown(event)) return;
  }
}

function openLayer(layer: Layer): () => void {
  if (stack.length === 0) window.addEventListener('keydown', dispatch, true);
  stack.push(layer);
  return () => {
    const index = stack.indexOf(layer);
    if (index >= 0) stack.splice(index, 1);
    if (stack.length === 0) window.removeEventListener('keydown', dispatch, true);
  };
}

/**
 * While `open`, puts a layer on the stack that receives the window's key presses
 * as long as it lies on top. Answers whether it lies on top now.
 */
export function useLayer(open: boolean, onKeyDown: LayerKeyHandler): () => boolean {
  const handler = useRef(onKeyDown);
  handler.current = onKeyDown;
  const layer = useRef<Layer | null>(null);
  useEffect(() => {
    if (!open) return;
    const own: Layer = { onKeyDown: (event) => handler.current(event) };
    layer.current = own;
    const close = openLayer(own);
    return () => {
      close();
      layer.current = null;
    };
  }, [open]);
  return () => layer.current !== null && stack.at(-1) === layer.current;
}
