import { focusApi, type RecordId } from '../../core/api';
import { listen } from '../../core/shell';
import type { FocusSession, FocusSessionBody } from '../records';
import { FOCUS_CARD_DONE_EVENT } from './cardBridge';
import { hideCountdown, showCountdown, showPaused, type CountdownLabel } from './countdown';
import {
  markPendingFocus,
  putPendingFocus,
  readPendingFocusList,
  removePendingFocus,
  type PendingFocusSession,
} from './pendingRecord';
import { saveFocusOnce } from './saveOnce';

export { formatClock, formatDuration } from './clock';
export type { PendingFocusSession } from './pendingRecord';

/**
 * The one focus timer of the front end: a state machine without interface that
 * lives in the main window for the life of the page. The home page's timer
 * dialog drives it and draws its state. It saves each finished period, keeps a
 * recovery record while a period runs, and shows the countdown outside the page.
 */

export const FOCUS_PRESETS = [5, 15, 25, 30, 45, 60] as const;
export const DEFAULT_FOCUS_MINUTES = 25;
export const FOCUS_MIN_MINUTES = 5;
export const FOCUS_MAX_MINUTES = 180;
export const FOCUS_TICK_MS = 1000;
/** A period lost younger than this is not worth saving. */
export const RECOVER_MIN_SECONDS = 60;
/** How often the window whose timer holds a period marks its record alive. */
export const FOCUS_ALIVE_BEAT_MS = 10_000;
/**
 * A record marked alive more recently than this belongs to a period still held
 * by another window. Generous, because browsers slow the timers of hidden
 * windows to about one a minute; a window that closes normally clears its mark.
 */
export const FOCUS_ALIVE_GRACE_MS = 150_000;
/** A save sent less than this long ago may still land: it is not sent again meanwhile. */
export const FOCUS_SAVE_IN_FLIGHT_MS = 60_000;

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

export const FREE_FOCUS_TARGET: Readonly<FocusTarget> = { kind: 'free', title: '自由专注' };

export type FocusPhase = 'idle' | 'setup' | 'running' | 'paused' | 'finished';

export interface FocusResult {
  completed: boolean;
  plannedMinutes: number;
  actualSeconds: number;
  sound: null;
  /** The created session, or null when the save failed. */
  saved: FocusSession | null;
  /** The body to send again after a failed save. */
  pendingPayload: FocusSessionBody | null;
  error: string | null;
  followUp: 'check_in' | 'none';
}

export interface FocusSessionState {
  phase: FocusPhase;
  target: FocusTarget | null;
  /** Kept from one period to the next. */
  plannedMinutes: number;
  startedAtMs: number | null;
  /** Total length of the finished pauses. */
  pausedMs: number;
  pauseStartedAtMs: number | null;
  result: FocusResult | null;
  saving: boolean;
  /** Raised by one after every successful save; never reset. */
  savedVersion: number;
}

export type FocusSubscriber = (state: FocusSessionState) => void;

const SAVE_FAILED = '保存失败';
const ignore = () => {};

let state: FocusSessionState = {
  phase: 'idle',
  target: null,
  plannedMinutes: DEFAULT_FOCUS_MINUTES,
  startedAtMs: null,
  pausedMs: 0,
  pauseStartedAtMs: null,
  result: null,
  saving: false,
  savedVersion: 0,
};
const subscribers: FocusSubscriber[] = [];
let tickTimer: ReturnType<typeof setInterval> | null = null;
let aliveTimer: ReturnType<typeof setInterval> | null = null;
let recovering: Promise<FocusSession | null> | null = null;
/** Counts resets, so a save answered after its period was closed changes nothing shown. */
let periodsClosed = 0;

function notify(): void {
  const snapshot = structuredClone(state);
  for (const subscriber of [...subscribers]) {
    try {
      subscriber(snapshot);
    } catch {
      // one failing subscriber does not silence the others
    }
  }
}

function update(changes: Partial<FocusSessionState>): void {
  state = { ...state, ...changes };
}

export function clampMinutes(value: unknown): number {
  const minutes = Math.round(Number(value));
  if (!Number.isFinite(minutes)) return DEFAULT_FOCUS_MINUTES;
  return Math.min(FOCUS_MAX_MINUTES, Math.max(FOCUS_MIN_MINUTES, minutes));
}

/** Whole seconds of focus from the start to now (or to the current pause), pauses left out. */
export function elapsedSeconds(startedAtMs: number, pausedMs: number, pauseStartedAtMs: number | null, now: number): number {
  return Math.max(0, Math.floor(((pauseStartedAtMs ?? now) - startedAtMs - pausedMs) / 1000));
}

function remainingSeconds(now: number): number {
  if (state.startedAtMs === null) return 0;
  const elapsed = elapsedSeconds(state.startedAtMs, state.pausedMs, state.pauseStartedAtMs, now);
  return Math.max(0, state.plannedMinutes * 60 - elapsed);
}

type PeriodRecord = Pick<PendingFocusSession, 'startedAtMs' | 'plannedMinutes' | 'target' | 'sound'>;

function buildFocusBody(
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

function currentTarget(): FocusTarget {
  return state.target ?? { ...FREE_FOCUS_TARGET };
}

function countdownLabel(): CountdownLabel {
  const target = currentTarget();
  return { label: target.title || '专注', icon: target.icon };
}

function startTick(): void {
  stopTick();
  tickTimer = setInterval(onTick, FOCUS_TICK_MS);
}

function stopTick(): void {
  if (tickTimer !== null) clearInterval(tickTimer);
  tickTimer = null;
}

/** The start of the period this window's timer holds (running, paused or finished), or null. */
function heldPeriod(): number | null {
  return state.phase === 'running' || state.phase === 'paused' || state.phase === 'finished' ? state.startedAtMs : null;
}

function markAlive(): void {
  const startedAtMs = heldPeriod();
  if (startedAtMs !== null) markPendingFocus(startedAtMs, { aliveAtMs: Date.now() });
}

/** The held period's record is no longer kept alive by this window: another window may recover it. */
function releaseHeldPeriod(): void {
  const startedAtMs = heldPeriod();
  if (startedAtMs !== null) markPendingFocus(startedAtMs, { aliveAtMs: undefined });
}

function startAliveBeat(): void {
  stopAliveBeat();
  aliveTimer = setInterval(markAlive, FOCUS_ALIVE_BEAT_MS);
}

function stopAliveBeat(): void {
  if (aliveTimer !== null) clearInterval(aliveTimer);
  aliveTimer = null;
}

function onTick(): void {
  if (state.startedAtMs === null || (state.phase !== 'running' && state.phase !== 'paused')) return;
  notify();
  if (state.phase === 'running' && !state.saving && remainingSeconds(Date.now()) === 0) finish(true);
}

function reset(): void {
  periodsClosed += 1;
  releaseHeldPeriod();
  stopAliveBeat();
  stopTick();
  hideCountdown();
  update({ phase: 'idle', target: null, result: null, startedAtMs: null, pauseStartedAtMs: null, pausedMs: 0 });
  notify();
}

function finish(completed: boolean): void {
  if ((state.phase !== 'running' && state.phase !== 'paused') || state.saving || state.startedAtMs === null) return;
  const record = { startedAtMs: state.startedAtMs, plannedMinutes: state.plannedMinutes, target: currentTarget(), sound: null };
  save(buildFocusBody(record, state.pausedMs, state.pauseStartedAtMs, completed, Date.now()), 'first');
}

function resultOf(body: FocusSessionBody): Omit<FocusResult, 'saved' | 'pendingPayload' | 'error' | 'followUp'> {
  return {
    completed: body.completed,
    plannedMinutes: body.planned_minutes,
    actualSeconds: body.actual_seconds,
    sound: body.sound ?? null,
  };
}

/**
 * Sends the period's body. The first attempt simply posts it; a retry first
 * looks whether an earlier attempt landed after all. While the request is out
 * the record says so, so that no other window sends the period meanwhile.
 */
function save(body: FocusSessionBody, attempt: 'first' | 'again'): void {
  if (state.saving) return;
  const startedAtMs = state.startedAtMs;
  const period = periodsClosed;
  const target = currentTarget();
  update({ saving: true });
  notify();
  if (startedAtMs !== null) markPendingFocus(startedAtMs, { sendingSinceMs: Date.now() });
  const request = attempt === 'first' ? focusApi.create<FocusSession>(body) : saveFocusOnce(body);
  request.then(
    (answer) => {
      if (period !== periodsClosed) return settleClosedPeriod(startedAtMs, body, target, true);
      stopTick();
      hideCountdown();
      if (startedAtMs !== null) removePendingFocus(startedAtMs);
      const followUp = body.completed && state.target?.kind === 'habit' ? 'check_in' : 'none';
      update({
        phase: 'finished',
        saving: false,
        result: { ...resultOf(body), saved: answer || null, pendingPayload: null, error: null, followUp },
        savedVersion: state.savedVersion + 1,
      });
      notify();
    },
    (error: unknown) => {
      if (period !== periodsClosed) return settleClosedPeriod(startedAtMs, body, target, false);
      stopTick();
      hideCountdown();
      keepForRecovery(startedAtMs, body, target, true);
      const message = (error instanceof Error && error.message) || SAVE_FAILED;
      update({
        phase: 'finished',
        saving: false,
        result: { ...resultOf(body), saved: null, pendingPayload: body, error: message, followUp: 'none' },
      });
      notify();
    },
  );
}

/**
 * The record keeps the finished body, so a later recovery sends what was measured.
 * It stays alive while this window still shows the failed period (for a retry).
 */
function keepForRecovery(startedAtMs: number | null, body: FocusSessionBody, target: FocusTarget, held: boolean): void {
  if (startedAtMs === null) return;
  const aliveAtMs = held ? Date.now() : undefined;
  putPendingFocus({ startedAtMs, plannedMinutes: body.planned_minutes, target, sound: null, body, aliveAtMs });
}

/**
 * A save that answers after the user closed its finished period (a retry in flight
 * when the dialog was dismissed): the timer has moved on, so only the recovery
 * record follows the answer — dropped when saved, kept for later when not.
 */
function settleClosedPeriod(startedAtMs: number | null, body: FocusSessionBody, target: FocusTarget, saved: boolean): void {
  if (saved) {
    if (startedAtMs !== null) removePendingFocus(startedAtMs);
  } else {
    keepForRecovery(startedAtMs, body, target, false);
  }
  update({ saving: false });
  notify();
}

const isRecent = (at: number | undefined, windowMs: number, now: number) =>
  typeof at === 'number' && Math.abs(now - at) < windowMs;

/**
 * A record another window still holds, or whose save may still land, is left
 * for a later recovery; so is the record of this window's own period.
 */
function isLost(record: PendingFocusSession, now: number): boolean {
  return (
    record.startedAtMs !== heldPeriod() &&
    !isRecent(record.aliveAtMs, FOCUS_ALIVE_GRACE_MS, now) &&
    !isRecent(record.sendingSinceMs, FOCUS_SAVE_IN_FLIGHT_MS, now)
  );
}

async function recoverOne(record: PendingFocusSession): Promise<FocusSession | null> {
  let body = record.body;
  if (!body) {
    // Pauses of the lost period were never recorded: they count as focus time.
    const now = Date.now();
    const elapsed = elapsedSeconds(record.startedAtMs, 0, null, now);
    if (elapsed < RECOVER_MIN_SECONDS) {
      removePendingFocus(record.startedAtMs);
      return null;
    }
    body = buildFocusBody(record, 0, null, elapsed >= record.plannedMinutes * 60, now);
  }
  markPendingFocus(record.startedAtMs, { sendingSinceMs: Date.now() });
  try {
    const saved = await saveFocusOnce(body);
    removePendingFocus(record.startedAtMs);
    return saved;
  } catch (error) {
    markPendingFocus(record.startedAtMs, { sendingSinceMs: undefined });
    throw error;
  }
}

/** Saves every lost period in turn; the first failure is reported once all were tried. */
async function recover(): Promise<FocusSession | null> {
  let last: FocusSession | null = null;
  let failure: { error: unknown } | null = null;
  for (const record of readPendingFocusList()) {
    if (!isLost(record, Date.now())) continue;
    try {
      last = (await recoverOne(record)) ?? last;
    } catch (error) {
      failure ??= { error };
    }
  }
  if (failure) throw failure.error;
  return last;
}

export const focusSession = {
  getState(): FocusSessionState {
    return structuredClone(state);
  },

  subscribe(fn: FocusSubscriber): () => void {
    if (typeof fn !== 'function') return ignore;
    subscribers.push(fn);
    return () => {
      const at = subscribers.indexOf(fn);
      if (at >= 0) subscribers.splice(at, 1);
    };
  },

  /** Prepares a period for the target; on a period under way it only notifies, so the caller shows that one. */
  openSetup(target?: FocusTarget): void {
    if (state.phase === 'idle') {
      update({
        phase: 'setup',
        target: target ? { ...target } : { ...FREE_FOCUS_TARGET },
        result: null,
        startedAtMs: null,
        pauseStartedAtMs: null,
        pausedMs: 0,
      });
    }
    notify();
  },

  setPlannedMinutes(value: unknown): void {
    update({ plannedMinutes: clampMinutes(value) });
    notify();
  },

  cancelSetup(): void {
    if (state.phase === 'setup') reset();
    else notify();
  },

  start(): void {
    if (state.phase !== 'setup') return;
    const now = Date.now();
    const target = currentTarget();
    const total = state.plannedMinutes * 60;
    update({ phase: 'running', target, startedAtMs: now, pausedMs: 0, pauseStartedAtMs: null });
    putPendingFocus({ startedAtMs: now, plannedMinutes: state.plannedMinutes, target, sound: null, aliveAtMs: now });
    startAliveBeat();
    showCountdown(total, total, countdownLabel());
    startTick();
    notify();
  },

  togglePause(): void {
    const now = Date.now();
    const total = state.plannedMinutes * 60;
    if (state.phase === 'running') {
      update({ phase: 'paused', pauseStartedAtMs: now });
      showPaused(remainingSeconds(now), total, countdownLabel());
      stopTick();
    } else if (state.phase === 'paused' && state.pauseStartedAtMs !== null) {
      update({ phase: 'running', pausedMs: state.pausedMs + now - state.pauseStartedAtMs, pauseStartedAtMs: null });
      showCountdown(remainingSeconds(now), total, countdownLabel());
      startTick();
    } else {
      return;
    }
    notify();
  },

  finishEarly(): void {
    finish(false);
  },

  retrySave(): void {
    const result = state.result;
    if (state.phase === 'finished' && result && result.saved === null && result.pendingPayload) {
      save(result.pendingPayload, 'again');
    }
  },

  closeFinished(): void {
    if (state.phase === 'finished') reset();
  },

  /**
   * Saves the periods that closed pages and failed saves left behind, each once:
   * a period the service already has is only dropped from the list. Answers the
   * last session saved, or null when none was (none lost, each too young to
   * keep, held by a window or still being sent); rejects with the first API
   * error when a save fails (that record then stays for the next attempt).
   */
  recoverPending(): Promise<FocusSession | null> {
    recovering ??= recover().finally(() => {
      recovering = null;
    });
    return recovering;
  },
};

// A window that goes away no longer holds its period, so the next page may recover it at once.
if (typeof window !== 'undefined') {
  window.addEventListener('pagehide', releaseHeldPeriod);
  window.addEventListener('pageshow', markAlive);
}

// The card reports that its deadline has passed.
listen(FOCUS_CARD_DONE_EVENT, () => {
  if (state.phase === 'running' && !state.saving) finish(true);
}).catch(ignore);
