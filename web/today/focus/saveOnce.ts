import { focusApi, type FocusSession, type FocusSessionBody, type RecordId } from '../../core/api';
import { addDays, parseServerTime } from '../../core/utils';

/*
 * Saving a focus period again (a retry, a recovery) without saving it twice.
 * The service does not recognise a repeated POST, and an earlier attempt may
 * have landed even though its answer never came back (a timeout, a reload
 * during a slow save). So the day's sessions are read first: the one that is
 * this period is already saved.
 */

const DAY_MS = 86_400_000;

/**
 * Whether the saved start is the body's: the same instant, or, from a service
 * that keeps whole seconds only (its start has no milliseconds), the same second.
 */
function sameStart(saved: string, sent: string): boolean {
  const savedMs = parseServerTime(saved).getTime();
  const sentMs = Date.parse(sent);
  if (savedMs === sentMs) return true;
  return savedMs % 1000 === 0 && Math.floor(sentMs / 1000) * 1000 === savedMs;
}

const sameId = (saved: RecordId | null | undefined, sent: RecordId | undefined) =>
  saved === undefined || String(saved ?? '') === String(sent ?? '');

/**
 * Whether a saved session is this period: its start, its length and its
 * target are the body's. Two periods started in the same second (two windows)
 * differ in their milliseconds, and a session of another length or target is
 * never taken for this one. Target ids are compared when the service lists them.
 */
export function isSameSession(saved: FocusSession, body: FocusSessionBody): boolean {
  return (
    sameStart(saved.started_at, body.started_at) &&
    saved.planned_minutes === body.planned_minutes &&
    saved.actual_seconds === body.actual_seconds &&
    saved.completed === body.completed &&
    sameId(saved.habit_id, body.habit_id) &&
    sameId(saved.plan_id, body.plan_id) &&
    (body.title === undefined || saved.title === body.title)
  );
}

/**
 * The saved session that is the body's period, or null. The service files a
 * session under its own day, which lies within a day of the UTC day.
 */
export async function findSavedSession(body: FocusSessionBody): Promise<FocusSession | null> {
  const startedMs = Date.parse(body.started_at);
  const utcDay = new Date(Math.floor(startedMs / DAY_MS) * DAY_MS).toISOString().slice(0, 10);
  const answer = await focusApi.list<FocusSession>(addDays(utcDay, -1), addDays(utcDay, 1));
  return answer.items.find((item) => isSameSession(item, body)) ?? null;
}

/** The saved session for the body: the one already there, else the one created now. */
export async function saveFocusOnce(body: FocusSessionBody): Promise<FocusSession | null> {
  const saved = await findSavedSession(body);
  if (saved) return saved;
  return (await focusApi.create<FocusSession>(body)) || null;
}
