import { createWebviewWindow, emit, listen, windowByLabel } from '../../core/shell';
import { FOCUS_CARD_LABEL } from '../../core/env';

/**
 * The main window's end of the floating focus card: it opens, updates and
 * closes the card window and answers the card's ready calls with the last
 * payload. Every window and event failure is swallowed: a card that cannot be
 * shown never disturbs the focus period.
 */

export const FOCUS_SYNC_EVENT = 'focus-sync';
export const FOCUS_CARD_READY_EVENT = 'focus-card:ready';
export const FOCUS_CARD_DONE_EVENT = 'focus-card:done';

/** What the card shows; sent with "focus-sync". */
export interface FocusSyncPayload {
  /** What the period is for: the target's title, or "专注". */
  label: string;
  icon?: string;
  /** Epoch milliseconds at which the countdown reaches zero. */
  deadlineMs: number;
  /** Planned length in whole seconds. */
  totalSec: number;
  phase: 'running' | 'paused';
  /** Remaining whole seconds at the pause; paused payloads only. */
  frozenRemainingSec?: number;
}

export const FOCUS_CARD_OPTIONS = {
  url: '/',
  title: '专注',
  width: 224,
  height: 134,
  resizable: false,
  decorations: false,
  alwaysOnTop: true,
  skipTaskbar: true,
  center: true,
} as const;

const ignore = () => {};

let lastFocusSync: FocusSyncPayload | null = null;

/*
 * Window operations run one after another, so a close issued while the card is
 * still being created finds the new window and closes it.
 */
let queue: Promise<void> = Promise.resolve();
function enqueue(operation: () => Promise<void>): Promise<void> {
  queue = queue.then(operation).catch(ignore);
  return queue;
}

/** Shows the card (creating it when missing), brings it forward and sends it the payload. */
export function openFocusCard(payload: FocusSyncPayload): Promise<void> {
  lastFocusSync = payload;
  return enqueue(async () => {
    const card = (await windowByLabel(FOCUS_CARD_LABEL)) ?? (await createWebviewWindow(FOCUS_CARD_LABEL, FOCUS_CARD_OPTIONS));
    await card.show();
    await card.setFocus().catch(ignore);
    await emit(FOCUS_SYNC_EVENT, payload);
  });
}

/** Forgets the payload and closes the card when it is open. */
export function closeFocusCard(): Promise<void> {
  lastFocusSync = null;
  return enqueue(async () => {
    await (await windowByLabel(FOCUS_CARD_LABEL))?.close();
  });
}

/** Sends the card a new payload without touching its window. */
export function sendFocusSync(payload: FocusSyncPayload): Promise<void> {
  lastFocusSync = payload;
  return enqueue(() => emit(FOCUS_SYNC_EVENT, payload));
}

// A card that has just loaded asks for the period it shows.
listen(FOCUS_CARD_READY_EVENT, () => {
  if (lastFocusSync) emit(FOCUS_SYNC_EVENT, lastFocusSync).catch(ignore);
}).catch(ignore);
