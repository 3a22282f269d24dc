/**
 * The front end's only door to the native shell. Every call to the shell goes
 * through `invoke`; events through `listen` and `emit`. Outside the shell the
 * bridge is absent and calls reject with a plain text.
 */
export interface ShellBridge {
  readonly windowLabel: string;
  readonly webviewLabel: string;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  setEventSink(sink: (event: string, payload: unknown) => void): void;
  /** Called by the shell only: one event, its payload as JSON text. */
  __deliver(event: string, payloadJson: string): void;
}

declare global {
  interface Window {
    __ORVANE_IPC__?: ShellBridge;
  }
}

export const NO_SHELL = '桌面壳不可用';

export function shellBridge(): ShellBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ORVANE_IPC__;
}

export function hasShellBridge(): boolean {
  return shellBridge() !== undefined;
}

/** The calling window's label, or undefined outside the shell. */
export function currentWindowLabel(): string | undefined {
  return shellBridge()?.windowLabel;
}

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) return Promise.reject(NO_SHELL);
  return bridge.invoke(cmd, args) as Promise<T>;
}
