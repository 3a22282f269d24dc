/**
 * The front end's only door to the native shell: the IPC bridge the shell
 * injects as `window.__ORVANE_IPC__`. Every call to the shell goes through
 * `invoke`; events through `listen` and `emit`. Outside the shell the IPC
 * bridge is absent and calls reject with a plain text.
 */
export interface ShellIpc {
  readonly windowLabel: string;
  readonly webviewLabel: string;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  setEventSink(sink: (event: string, payload: unknown) => void): void;
  /** Called by the shell only: one event, its payload as JSON text. */
  __deliver(event: string, payloadJson: string): void;
}

declare global {
  interface Window {
    __ORVANE_IPC__?: ShellIpc;
  }
}

export const NO_SHELL = '桌面壳不可用';

export function shellIpc(): ShellIpc | undefined {
  return typeof window === 'undefined' ? undefined : window.__ORVANE_IPC__;
}

export function hasShellIpc(): boolean {
  return shellIpc() !== undefined;
}

/** The calling window's label, or undefined outside the shell. */
export function currentWindowLabel(): string | undefined {
  return shellIpc()?.windowLabel;
}

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = shellIpc();
  if (!bridge) return Promise.reject(NO_SHELL);
  return bridge.invoke(cmd, args) as Promise<T>;
}
