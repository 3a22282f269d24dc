import type { FocusSessionBody } from '../../core/api';
import type { PendingFocusSession } from './pendingRecord';

/** What a body is built from: the period as its recovery record keeps it. */
export type PeriodRecord = Pick<PendingFocusSession, 'startedAtMs' | 'plannedMinutes' | 'target' | 'sound'>;

/** Whole seconds of focus from the start to now (or to the current pause), pauses left out. */
export function elapsedSeconds(startedAtMs: number, pausedMs: number, pauseStartedAtMs: number | null, now: number): number {
  return Math.max(0, Math.floor(((pauseStartedAtMs ?? now) - startedAtMs - pausedMs) / 1000));
}

/** The saved form of a period: never more than its planned length, and at most one target member. */
export function buildFocusBody(
  record: PeriodRecord,
  pausedMs: number,
  pauseStartedAtMs: number | null,
  completed: boolean,
  now: number,
): FocusSessionBody {
  const elapsed = elapsedSeconds(record.startedAtMs, pausedMs, pauseStartedAtMs, now);
  const body: FocusSessionBody = {
    planned_minutes: record.plannedMinutes,
    actual_seconds: Math.min(elapsed, record.plannedMinutes * 60),
    started_at: new Date(record.startedAtMs).toISOString(),
    completed,
    sound: record.sound,
  };
  const { kind, id, title } = record.target;
  if (kind === 'habit' && id != null) body.habit_id = id;
  else if (kind === 'plan' && id != null) body.plan_id = id;
  else if (kind === 'free' && title) body.title = title;
  return body;
}
