import type { FocusSessionBody } from '../records';
import type { FocusTarget } from './focusSession';

/**
 * The recovery records of focus periods not yet saved, kept in local storage
 * so that a period cut off by closing the application, or one whose save
 * failed, still reaches the service later. One record per period, keyed by its
 * start; a new period never replaces an older unsaved one. Storage failures are
 * ignored: the period itself goes on.
 *
 * Earlier versions kept a single record object under the same key; it is read
 * as a list of one.
 */

export const PENDING_FOCUS_KEY = 'novaquill.focus.pending';

export interface PendingFocusSession {
  startedAtMs: number;
  plannedMinutes: number;
  target: FocusTarget;
  sound: null;
  /** The finished period's body after its save failed: sent as it is, not recomputed. */
  body?: FocusSessionBody;
  /** Last sign of life of the window whose timer holds this period; other windows leave it alone. */
  aliveAtMs?: number;
  /** When a save of this period went out; a save that may still land is not sent again meanwhile. */
  sendingSinceMs?: number;
}

function isRecord(value: unknown): value is PendingFocusSession {
  if (value === null || typeof value !== 'object') return false;
  const record = value as Partial<PendingFocusSession>;
  return typeof record.startedAtMs === 'number' && Boolean(record.target);
}

/** The stored value as a list: a list as it is, the older single record as a list of one. */
function readStored(): unknown[] {
  let value: unknown;
  try {
    value = JSON.parse(localStorage.getItem(PENDING_FOCUS_KEY) ?? 'null');
  } catch {
    return [];
  }
  if (Array.isArray(value)) return value;
  return value === null ? [] : [value];
}

/** Every readable record, oldest first; unreadable entries are skipped (and stay in place). */
export function readPendingFocusList(): PendingFocusSession[] {
  return readStored()
    .filter(isRecord)
    .sort((a, b) => a.startedAtMs - b.startedAtMs);
}

/** Rewrites the list through `change`; unreadable entries are dropped once the list changes. */
function changeList(change: (records: PendingFocusSession[]) => PendingFocusSession[]): void {
  try {
    const records = change(readPendingFocusList());
    if (records.length === 0) localStorage.removeItem(PENDING_FOCUS_KEY);
    else localStorage.setItem(PENDING_FOCUS_KEY, JSON.stringify(records));
  } catch {
    // left as it was
  }
}

/** Stores the record of its period, replacing that period's earlier record only. */
export function putPendingFocus(record: PendingFocusSession): void {
  changeList((records) => [...records.filter((r) => r.startedAtMs !== record.startedAtMs), record]);
}

/** Changes some fields of the period's record, when it is still stored; `undefined` removes a field. */
export function markPendingFocus(startedAtMs: number, changes: Partial<PendingFocusSession>): void {
  if (!readPendingFocusList().some((r) => r.startedAtMs === startedAtMs)) return;
  changeList((records) => records.map((r) => (r.startedAtMs === startedAtMs ? { ...r, ...changes } : r)));
}

/** Removes the record of the period that started at `startedAtMs`; every other period's record stays. */
export function removePendingFocus(startedAtMs: number): void {
  if (!readPendingFocusList().some((r) => r.startedAtMs === startedAtMs)) return;
  changeList((records) => records.filter((r) => r.startedAtMs !== startedAtMs));
}
