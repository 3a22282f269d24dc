import { invoke, shellIpc } from './ipc';

export type EventHandler<T = unknown> = (payload: T) => void;
export type Unlisten = () => void;

/**
 * Page-side listener table. The shell delivers an event once per page through
 * `__deliver`; this table fans it out to every handler of that event.
 */
const handlers = new Map<string, Set<EventHandler>>();
const nativeIds = new Map<string, Promise<number>>();

export function deliver(event: string, payload: unknown): void {
  for (const handler of [...(handlers.get(event) ?? [])]) {
    try {
      handler(payload);
    } catch (err) {
      console.error(`listener of ${event} failed`, err);
    }
  }
}

/** Listens to a shell event; the answer stops listening. */
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  installSink();
  let set = handlers.get(event);
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  set.add(handler as EventHandler);
  if (!nativeIds.has(event)) {
    const id = invoke<number>('plugin:event|listen', { event });
    nativeIds.set(event, id);
    id.catch(() => nativeIds.delete(event));
  }
  try {
    await nativeIds.get(event);
  } catch (err) {
    set.delete(handler as EventHandler);
    throw err;
  }
  return () => unlistenOne(event, handler as EventHandler);
}

function unlistenOne(event: string, handler: EventHandler): void {
  const set = handlers.get(event);
  if (!set || !set.delete(handler) || set.size > 0) return;
  handlers.delete(event);
  const id = nativeIds.get(event);
  nativeIds.delete(event);
  id?.then((eventId) => invoke('plugin:event|unlisten', { event, id: eventId })).catch(() => {});
}

/** Emits to every window's page, this one included. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>('plugin:event|emit', { event, payload: payload ?? null });
}

/** Emits to the page of one window. */
export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke<void>('plugin:event|emit_to', { target, event, payload: payload ?? null });
}

let sinkInstalled: unknown = null;
function installSink(): void {
  const bridge = shellIpc();
  if (bridge && sinkInstalled !== bridge) {
    bridge.setEventSink(deliver);
    sinkInstalled = bridge;
  }
}
