import type { ShellIpc } from './ipc';

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  bridge: ShellIpc;
  /** Every call made, in order. */
  calls: { cmd: string; args: Record<string, unknown> }[];
  /** Answer a command with a value, or throw a text to reject it. */
  handle(cmd: string, handler: Handler): void;
  /** Deliver a shell event to the page. */
  fire(event: string, payload: unknown): void;
  uninstall(): void;
}

/**
 * Installs a stand-in for the shell's injected bridge, for tests. Unknown
 * commands resolve with null; listen/unlisten answer ids.
 */
export function installFakeShell(windowLabel = 'main'): FakeShell {
  const handlers = new Map<string, Handler>();
  const calls: FakeShell['calls'] = [];
  let sink: ((event: string, payload: unknown) => void) | null = null;
  let nextId = 1;
  handlers.set('plugin:event|listen', () => nextId++);
  const bridge: ShellIpc = {
    windowLabel,
    webviewLabel: windowLabel,
    invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      const handler = handlers.get(cmd);
      try {
        return Promise.resolve(handler ? handler(args) : null);
      } catch (err) {
        return Promise.reject(err);
      }
    },
    setEventSink(next) {
      sink = next;
    },
    __deliver(event, payloadJson) {
      sink?.(event, JSON.parse(payloadJson));
    },
  };
  window.__ORVANE_IPC__ = bridge;
  return {
    bridge,
    calls,
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    fire: (event, payload) => bridge.__deliver(event, JSON.stringify(payload ?? null)),
    uninstall: () => {
      delete window.__ORVANE_IPC__;
    },
  };
}
