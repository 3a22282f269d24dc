import type { RecordId } from '../../core/api';
import type { FocusSession } from '../../core/api';
import { buildFocusBody, elapsedSeconds } from './focusBody';
import {
  markPendingFocus,
  readPendingFocus,
  readPendingFocusList,
  removePendingFocus,
  type PendingFocusSession,
} from './pendingRecord';
import { saveFocusOnce } from './saveOnce';

/*
 * Saving the periods that closed pages and failed saves left behind, each
 * once, and only into the account that measured them.
 */

/** A period lost younger than this is not worth saving. */
export const RECOVER_MIN_SECONDS = 60;
/**
 * A record marked alive more recently than this belongs to a period still held
 * by another window. Generous, because browsers slow the timers of hidden
 * windows to about one a minute; a window that closes normally clears its mark.
 */
export const FOCUS_ALIVE_GRACE_MS = 150_000;
/** A save sent less than this long ago may still land: it is not sent again meanwhile. */
export const FOCUS_SAVE_IN_FLIGHT_MS = 60_000;

const isRecent = (at: number | undefined, windowMs: number, now: number) =>
  typeof at === 'number' && Math.abs(now - at) < windowMs;

/**
 * Whether a record is a lost period: not the one this window holds (`heldStartedAtMs`),
 * not kept alive by another window, and with no save of it that may still land.
 */
export function isLost(record: PendingFocusSession, heldStartedAtMs: number | null, now: number): boolean {
  return (
    record.startedAtMs !== heldStartedAtMs &&
    !isRecent(record.aliveAtMs, FOCUS_ALIVE_GRACE_MS, now) &&
    !isRecent(record.sendingSinceMs, FOCUS_SAVE_IN_FLIGHT_MS, now)
  );
}

/**
 * Runs `work` while this window alone recovers the period: two windows that
 * recover at the same moment never both send it. Where the browser offers no
 * locks across windows, the marks in the record are all there is.
 */
async function whileClaimed<T>(userId: RecordId, startedAtMs: number, work: () => Promise<T>): Promise<T | null> {
  const locks = typeof navigator === 'undefined' ? undefined : navigator.locks;
  if (!locks) return work();
  const name = `novaquill.focus.recover.${encodeURIComponent(String(userId))}.${startedAtMs}`;
  return locks.request(name, { ifAvailable: true }, (lock) => (lock ? work() : null));
}

async function recoverOne(userId: RecordId, startedAtMs: number, heldStartedAtMs: number | null): Promise<FocusSession | null> {
  // Read again once claimed: another window may have saved or taken it meanwhile.
  const record = readPendingFocus(userId, startedAtMs);
  const now = Date.now();
  if (!record || !isLost(record, heldStartedAtMs, now)) return null;
  let body = record.body;
  if (!body) {
    // Pauses of the lost period were never recorded: they count as focus time.
    const elapsed = elapsedSeconds(record.startedAtMs, 0, null, now);
    if (elapsed < RECOVER_MIN_SECONDS) {
      removePendingFocus(userId, startedAtMs);
      return null;
    }
    body = buildFocusBody(record, 0, null, elapsed >= record.plannedMinutes * 60, now);
  }
  markPendingFocus(userId, startedAtMs, { sendingSinceMs: now });
  try {
    const saved = await saveFocusOnce(body);
    removePendingFocus(userId, startedAtMs);
    return saved;
  } catch (error) {
    markPendingFocus(userId, startedAtMs, { sendingSinceMs: undefined });
    throw error;
  }
}

/**
 * Saves every lost period of the user in turn (`heldStartedAtMs`: the period
 * this window's timer holds, left alone). Answers the last session saved, or
 * null when none was; the first failure is reported once all were tried, and
 * its record stays for the next attempt.
 */
export async function recoverLostPeriods(userId: RecordId, heldStartedAtMs: () => number | null): Promise<FocusSession | null> {
  let last: FocusSession | null = null;
  let failure: { error: unknown } | null = null;
  for (const record of readPendingFocusList(userId)) {
    if (!isLost(record, heldStartedAtMs(), Date.now())) continue;
    try {
      last = (await whileClaimed(userId, record.startedAtMs, () => recoverOne(userId, record.startedAtMs, heldStartedAtMs()))) ?? last;
    } catch (error) {
      failure ??= { error };
    }
  }
  if (failure) throw failure.error;
  return last;
}
