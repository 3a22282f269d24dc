import type { FocusSessionBody, RecordId } from '../../core/api';

/**
 * The recovery records of focus periods not yet saved, kept in local storage
 * so that a period cut off by closing the application, or one whose save
 * failed, still reaches the service later. Each period has keys of its own,
 * under the account that measured it:
 *
 *   novaquill.focus.pending.<user>.<start>          the record
 *   novaquill.focus.pending.<user>.<start>.alive    last sign of life of the window holding it
 *   novaquill.focus.pending.<user>.<start>.sending  when a save of it went out
 *
 * Every change writes or removes whole keys of one period and never rewrites
 * what another window may be changing at the same moment: two windows that
 * store, mark and remove periods side by side cannot drop each other's change,
 * and a mark written just after its period was removed brings nothing back.
 * Storage failures are ignored: the period itself goes on.
 *
 * Earlier versions kept one list (or a single record) under the bare key; it is
 * taken over by the account that reads it first.
 */

export const PENDING_FOCUS_KEY = 'novaquill.focus.pending';

/** What a period is for. */
export interface FocusTarget {
  kind: 'habit' | 'plan' | 'free';
  /** The habit's or the plan's id. */
  id?: RecordId;
  /** The text shown: the habit's name, the plan's title or a free title. */
  title?: string;
  /** An emoji. */
  icon?: string;
}

export interface PendingFocusSession {
  startedAtMs: number;
  plannedMinutes: number;
  target: FocusTarget;
  sound: null;
  /** The finished period's body, written before its save goes out: sent as it is, not recomputed. */
  body?: FocusSessionBody;
  /** Last sign of life of the window whose timer holds this period; other windows leave it alone. */
  aliveAtMs?: number;
  /** When a save of this period went out; a save that may still land is not sent again meanwhile. */
  sendingSinceMs?: number;
}

export type PendingMarks = Pick<PendingFocusSession, 'aliveAtMs' | 'sendingSinceMs'>;

const MARKS = { aliveAtMs: 'alive', sendingSinceMs: 'sending' } as const;

const userPrefix = (userId: RecordId) => `${PENDING_FOCUS_KEY}.${encodeURIComponent(String(userId))}.`;
const recordKey = (userId: RecordId, startedAtMs: number) => `${userPrefix(userId)}${startedAtMs}`;
const markKey = (userId: RecordId, startedAtMs: number, mark: keyof PendingMarks) =>
  `${recordKey(userId, startedAtMs)}.${MARKS[mark]}`;

function isRecord(value: unknown): value is PendingFocusSession {
  if (value === null || typeof value !== 'object') return false;
  const record = value as Partial<PendingFocusSession>;
  return typeof record.startedAtMs === 'number' && Boolean(record.target);
}

function parse(text: string | null): unknown {
  try {
    return JSON.parse(text ?? 'null');
  } catch {
    return null;
  }
}

function storedKeys(): string[] {
  try {
    return Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i)).filter((key) => key !== null);
  } catch {
    return [];
  }
}

function readMark(key: string): number | undefined {
  const value = Number(localStorage.getItem(key) ?? Number.NaN);
  return Number.isFinite(value) ? value : undefined;
}

/** Moves the records of the earlier single key to the user's own keys; unreadable entries stay there. */
function adoptEarlierRecords(userId: RecordId): void {
  try {
    const stored = localStorage.getItem(PENDING_FOCUS_KEY);
    if (stored === null) return;
    const value = parse(stored);
    const entries = Array.isArray(value) ? value : [value];
    const unreadable = entries.filter((entry) => !isRecord(entry));
    for (const entry of entries.filter(isRecord)) putPendingFocus(userId, entry);
    if (unreadable.length === 0) localStorage.removeItem(PENDING_FOCUS_KEY);
    else if (unreadable.length < entries.length) localStorage.setItem(PENDING_FOCUS_KEY, JSON.stringify(unreadable));
  } catch {
    // left as it was
  }
}

/** Every readable record of the user's periods, oldest first; unreadable ones are skipped (and stay). */
export function readPendingFocusList(userId: RecordId): PendingFocusSession[] {
  adoptEarlierRecords(userId);
  const prefix = userPrefix(userId);
  const records: PendingFocusSession[] = [];
  for (const key of storedKeys()) {
    if (!key.startsWith(prefix) || !/^\d+$/.test(key.slice(prefix.length))) continue;
    const record = readPendingFocus(userId, Number(key.slice(prefix.length)));
    if (record) records.push(record);
  }
  return records.sort((a, b) => a.startedAtMs - b.startedAtMs);
}

/** The stored record of the user's period that started at `startedAtMs`, with its marks, or null. */
export function readPendingFocus(userId: RecordId, startedAtMs: number): PendingFocusSession | null {
  try {
    const value = parse(localStorage.getItem(recordKey(userId, startedAtMs)));
    if (!isRecord(value) || value.startedAtMs !== startedAtMs) return null;
    const { aliveAtMs: _alive, sendingSinceMs: _sending, ...record } = value;
    const marks: PendingMarks = {};
    for (const mark of Object.keys(MARKS) as (keyof PendingMarks)[]) {
      const at = readMark(markKey(userId, startedAtMs, mark));
      if (at !== undefined) marks[mark] = at;
    }
    return { ...record, ...marks };
  } catch {
    return null;
  }
}

/** Stores the record of its period (replacing that period's earlier record only) with its marks as given: a mark left out is cleared. */
export function putPendingFocus(userId: RecordId, record: PendingFocusSession): void {
  const { aliveAtMs, sendingSinceMs, ...kept } = record;
  try {
    localStorage.setItem(recordKey(userId, record.startedAtMs), JSON.stringify(kept));
  } catch {
    return;
  }
  markPendingFocus(userId, record.startedAtMs, { aliveAtMs, sendingSinceMs });
}

/** Sets or (with `undefined`) clears marks of the period's record, when it is still stored. */
export function markPendingFocus(userId: RecordId, startedAtMs: number, marks: PendingMarks): void {
  try {
    if (localStorage.getItem(recordKey(userId, startedAtMs)) === null) return;
    for (const mark of Object.keys(marks) as (keyof PendingMarks)[]) {
      const at = marks[mark];
      const key = markKey(userId, startedAtMs, mark);
      if (at === undefined) localStorage.removeItem(key);
      else localStorage.setItem(key, String(at));
    }
  } catch {
    // left as it was
  }
}

/** Removes the record of the user's period that started at `startedAtMs`; every other period's record stays. */
export function removePendingFocus(userId: RecordId, startedAtMs: number): void {
  try {
    localStorage.removeItem(recordKey(userId, startedAtMs));
    for (const mark of Object.keys(MARKS) as (keyof PendingMarks)[]) localStorage.removeItem(markKey(userId, startedAtMs, mark));
  } catch {
    // left as it was
  }
}
