import { currentWindowLabel, invoke } from './ipc';

export interface PhysicalSize {
  width: number;
  height: number;
}

/** A handle on one shell window, addressed by its label. */
export class ShellWindow {
  constructor(readonly label: string) {}

  private call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${command}`, { label: this.label, ...args });
  }

  isMaximized() { return this.call<boolean>('is_maximized'); }
  toggleMaximize() { return this.call<void>('toggle_maximize'); }
  minimize() { return this.call<void>('minimize'); }
  close() { return this.call<void>('close'); }
  center() { return this.call<void>('center'); }
  show() { return this.call<void>('show'); }
  hide() { return this.call<void>('hide'); }
  setFocus() { return this.call<void>('set_focus'); }
  startDragging() { return this.call<void>('start_dragging'); }
  innerSize() { return this.call<PhysicalSize>('inner_size'); }
  scaleFactor() { return this.call<number>('scale_factor'); }
  isAlwaysOnTop() { return this.call<boolean>('is_always_on_top'); }
  setAlwaysOnTop(value: boolean) { return this.call<void>('set_always_on_top', { value }); }
  setSize(width: number, height: number, logical = true) {
    return this.call<void>('set_size', { width, height, logical });
  }
  setPosition(x: number, y: number, logical = true) {
    return this.call<void>('set_position', { x, y, logical });
  }
}

/** The window this page runs in, or null outside the shell. */
export function currentWindow(): ShellWindow | null {
  const label = currentWindowLabel();
  return label === undefined ? null : new ShellWindow(label);
}

/** Labels of every open window. */
export function allWindowLabels(): Promise<string[]> {
  return invoke<string[]>('plugin:window|get_all_windows');
}

export async function windowByLabel(label: string): Promise<ShellWindow | null> {
  const labels = await allWindowLabels();
  return labels.includes(label) ? new ShellWindow(label) : null;
}

export interface WebviewWindowOptions {
  url: string;
  title?: string;
  width?: number;
  height?: number;
  resizable?: boolean;
  decorations?: boolean;
  transparent?: boolean;
  alwaysOnTop?: boolean;
  skipTaskbar?: boolean;
  center?: boolean;
  focus?: boolean;
  visible?: boolean;
}

/** Opens a new window with its own web view. */
export async function createWebviewWindow(label: string, options: WebviewWindowOptions): Promise<ShellWindow> {
  await invoke('plugin:webview|create_webview_window', { label, ...options });
  return new ShellWindow(label);
}
