export { useWindowHandle, closeCurrentWindow } from './windowHandle';
export { WindowControls } from './WindowControls';
export { useWindowDrag } from './useWindowDrag';
export { useFitWindowToElement } from './useFitWindowToElement';
