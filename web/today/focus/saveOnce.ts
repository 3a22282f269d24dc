import { focusApi } from '../../core/api';
import { addDays, parseServerTime } from '../../core/utils';
import type { FocusSession, FocusSessionBody } from '../records';

/*
 * Saving a focus period again (a retry, a recovery) without saving it twice.
 * The service does not recognise a repeated POST, and an earlier attempt may
 * have landed even though its answer never came back (a timeout, a reload
 * during a slow save). So the day's sessions are read first: one that started
 * at the same instant is this period, already saved.
 */

const DAY_MS = 86_400_000;

/** Whole seconds since the epoch: a service that keeps no milliseconds still matches. */
const wholeSeconds = (ms: number) => Math.floor(ms / 1000);

/**
 * The saved session that started at the body's `started_at`, or null. The service
 * files a session under its own day, which lies within a day of the UTC day.
 */
export async function findSavedSession(body: FocusSessionBody): Promise<FocusSession | null> {
  const startedMs = Date.parse(body.started_at);
  const utcDay = new Date(Math.floor(startedMs / DAY_MS) * DAY_MS).toISOString().slice(0, 10);
  const answer = await focusApi.list<FocusSession>(addDays(utcDay, -1), addDays(utcDay, 1));
  const second = wholeSeconds(startedMs);
  return answer.items.find((item) => wholeSeconds(parseServerTime(item.started_at).getTime()) === second) ?? null;
}

/** The saved session for the body: the one already there, else the one created now. */
export async function saveFocusOnce(body: FocusSessionBody): Promise<FocusSession | null> {
  const saved = await findSavedSession(body);
  if (saved) return saved;
  return (await focusApi.create<FocusSession>(body)) || null;
}
