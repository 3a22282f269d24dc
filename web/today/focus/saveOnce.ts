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

/** How finely the service keeps a session's start, in milliseconds: 1, or 1000 for whole seconds. */
export type StartPrecision = 1 | 1000;

/**
 * What this page's own saves have shown: a start sent with milliseconds and
 * answered with them kept, or cut to the second. Null until a save has shown it.
 */
let savedPrecision: StartPrecision | null = null;

const FRACTION = /:\d{2}[.,]\d/;

/** Learns the service's precision from a created session's start against the one sent. */
export function learnStartPrecision(sent: string, saved: string | undefined): void {
  const sentMs = Date.parse(sent);
  const savedMs = parseServerTime(saved).getTime();
  // A start on a whole second reads the same either way.
  if (Number.isNaN(sentMs) || Number.isNaN(savedMs) || sentMs % 1000 === 0) return;
  if (savedMs === sentMs) savedPrecision = 1;
  else if (savedMs === Math.floor(sentMs / 1000) * 1000) savedPrecision = 1000;
}

/**
 * The service's precision: what its answers to this page's saves showed, else
 * what its list shows. A service that keeps milliseconds writes them (".000"
 * too) or lists a start that has some; one that keeps whole seconds lists
 * starts written without a fraction. One start on a whole second says nothing
 * by itself: a period may well have started there.
 */
export function startPrecision(listed: readonly FocusSession[]): StartPrecision {
  if (savedPrecision !== null) return savedPrecision;
  const keepsMillis = listed.some(
    (item) => FRACTION.test(item.started_at) || parseServerTime(item.started_at).getTime() % 1000 !== 0,
  );
  return keepsMillis ? 1 : 1000;
}

function sameStart(saved: string, sent: string, precision: StartPrecision): boolean {
  const savedMs = parseServerTime(saved).getTime();
  const sentMs = Date.parse(sent);
  return Math.floor(savedMs / precision) === Math.floor(sentMs / precision);
}

const sameId = (saved: RecordId | null | undefined, sent: RecordId | undefined) =>
  saved === undefined || String(saved ?? '') === String(sent ?? '');

/**
 * Whether a saved session is this period: its start (as finely as the service
 * keeps it), its length and its target are the body's. Two periods started in
 * the same second (two windows) differ in their milliseconds, and a session of
 * another length or target is never taken for this one. Target ids are
 * compared when the service lists them.
 */
export function isSameSession(saved: FocusSession, body: FocusSessionBody, precision: StartPrecision): boolean {
  return (
    sameStart(saved.started_at, body.started_at, precision) &&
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
  const precision = startPrecision(answer.items);
  return answer.items.find((item) => isSameSession(item, body, precision)) ?? null;
}

/** Posts the period's body and learns from the answer how finely the service keeps starts. */
export async function postFocusSession(body: FocusSessionBody): Promise<FocusSession | null> {
  const created = (await focusApi.create<FocusSession>(body)) || null;
  learnStartPrecision(body.started_at, created?.started_at);
  return created;
}

/** The saved session for the body: the one already there, else the one created now. */
export async function saveFocusOnce(body: FocusSessionBody): Promise<FocusSession | null> {
  const saved = await findSavedSession(body);
  if (saved) return saved;
  return postFocusSession(body);
}
