import type { FocusSessionBody } from '../records';
import type { FocusTarget } from './focusSession';

/**
 * The recovery record of the running focus period, kept in local storage so
 * that a period cut off by closing the application is still saved later.
 * At most one exists; starting a period overwrites it. Storage failures are
 * ignored: the period itself goes on.
 */

export const PENDING_FOCUS_KEY = 'novaquill.focus.pending';

export interface PendingFocusSession {
  startedAtMs: number;
  plannedMinutes: number;
  target: FocusTarget;
  sound: null;
  /** The finished period's body after its save failed: sent as it is, not recomputed. */
  body?: FocusSessionBody;
}

export function writePendingFocus(record: PendingFocusSession): void {
  try {
    localStorage.setItem(PENDING_FOCUS_KEY, JSON.stringify(record));
  } catch {
    // the period runs on without a record
  }
}

/** The stored record, or null when it is missing or unreadable (an unreadable one stays in place). */
export function readPendingFocus(): PendingFocusSession | null {
  let value: unknown;
  try {
    value = JSON.parse(localStorage.getItem(PENDING_FOCUS_KEY) ?? 'null');
  } catch {
    return null;
  }
  if (value === null || typeof value !== 'object') return null;
  const record = value as Partial<PendingFocusSession>;
  if (typeof record.startedAtMs !== 'number' || !record.target) return null;
  return record as PendingFocusSession;
}

/** Removes the record of the period that started at `startedAtMs`; a newer period's record stays. */
export function removePendingFocus(startedAtMs: number): void {
  try {
    if (readPendingFocus()?.startedAtMs === startedAtMs) localStorage.removeItem(PENDING_FOCUS_KEY);
  } catch {
    // left for the next recovery
  }
}
