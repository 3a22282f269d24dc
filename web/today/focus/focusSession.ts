import type { FocusSession, FocusSessionBody, RecordId } from '../../core/api';
import { authStore } from '../../core/auth/authStore';
import { listen } from '../../core/shell';
import { FOCUS_CARD_DONE_EVENT } from './cardBridge';
import { hideCountdown, showCountdown, showPaused, type CountdownLabel } from './countdown';
import { buildFocusBody, elapsedSeconds } from './focusBody';
import { markPendingFocus, putPendingFocus, removePendingFocus, type FocusTarget, type PendingMarks } from './pendingRecord';
import { recoverLostPeriods } from './recovery';
import { postFocusSession, saveFocusOnce } from './saveOnce';

export { formatClock, formatDuration } from './clock';
export { elapsedSeconds } from './focusBody';
export type { FocusTarget } from './pendingRecord';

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
/** How often the window whose timer holds a period marks its record alive. */
export const FOCUS_ALIVE_BEAT_MS = 10_000;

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
/** The account that measured the held period: its record is kept under that account. */
let periodOwner: RecordId | null = null;

const signedInUser = (): RecordId | null => authStore.getState().user?.id ?? null;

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

function remainingSeconds(now: number): number {
  if (state.startedAtMs === null) return 0;
  const elapsed = elapsedSeconds(state.startedAtMs, state.pausedMs, state.pauseStartedAtMs, now);
  return Math.max(0, state.plannedMinutes * 60 - elapsed);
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

/** Sets marks of a period's record, kept under the account that measured it. */
function markPeriod(startedAtMs: number | null, owner: RecordId | null, marks: PendingMarks): void {
  if (startedAtMs !== null && owner !== null) markPendingFocus(owner, startedAtMs, marks);
}

function markAlive(): void {
  markPeriod(heldPeriod(), periodOwner, { aliveAtMs: Date.now() });
}

/** The held period's record is no longer kept alive by this window: another window may recover it. */
function releaseHeldPeriod(): void {
  markPeriod(heldPeriod(), periodOwner, { aliveAtMs: undefined });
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
 * looks whether an earlier attempt landed after all. Before the request goes
 * out the record holds the body and says that it is being sent, so a reload
 * meanwhile leaves what was measured for the recovery, and no other window
 * sends the period while this save may still land.
 */
function save(body: FocusSessionBody, attempt: 'first' | 'again'): void {
  if (state.saving) return;
  const startedAtMs = state.startedAtMs;
  const owner = periodOwner;
  const period = periodsClosed;
  const target = currentTarget();
  update({ saving: true });
  notify();
  keepForRecovery(startedAtMs, owner, body, target, { aliveAtMs: Date.now(), sendingSinceMs: Date.now() });
  const request = attempt === 'first' ? postFocusSession(body) : saveFocusOnce(body);
  request.then(
    (answer) => {
      if (period !== periodsClosed) return settleClosedPeriod(startedAtMs, owner, body, target, true);
      stopTick();
      hideCountdown();
      if (startedAtMs !== null && owner !== null) removePendingFocus(owner, startedAtMs);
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
      if (period !== periodsClosed) return settleClosedPeriod(startedAtMs, owner, body, target, false);
      stopTick();
      hideCountdown();
      keepForRecovery(startedAtMs, owner, body, target, { aliveAtMs: Date.now() });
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
 * It stays alive while this window still shows the period (for a retry).
 */
function keepForRecovery(
  startedAtMs: number | null,
  owner: RecordId | null,
  body: FocusSessionBody,
  target: FocusTarget,
  marks: PendingMarks,
): void {
  if (startedAtMs === null || owner === null) return;
  putPendingFocus(owner, { startedAtMs, plannedMinutes: body.planned_minutes, target, sound: null, body, ...marks });
}

/**
 * A save that answers after the user closed its finished period (a retry in flight
 * when the dialog was dismissed): the timer has moved on, so only the recovery
 * record follows the answer — dropped when saved, kept for later when not.
 */
function settleClosedPeriod(
  startedAtMs: number | null,
  owner: RecordId | null,
  body: FocusSessionBody,
  target: FocusTarget,
  saved: boolean,
): void {
  if (!saved) keepForRecovery(startedAtMs, owner, body, target, {});
  else if (startedAtMs !== null && owner !== null) removePendingFocus(owner, startedAtMs);
  update({ saving: false });
  notify();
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
    periodOwner = signedInUser();
    if (periodOwner !== null) {
      putPendingFocus(periodOwner, { startedAtMs: now, plannedMinutes: state.plannedMinutes, target, sound: null, aliveAtMs: now });
    }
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
   * Saves the periods that closed pages and failed saves left behind for the
   * signed-in account, each once: a period the service already has is only
   * dropped from the list; periods of other accounts wait for theirs. Answers
   * the last session saved, or null when none was (none lost, each too young
   * to keep, held by a window or still being sent); rejects with the first API
   * error when a save fails (that record then stays for the next attempt).
   */
  recoverPending(): Promise<FocusSession | null> {
    const user = signedInUser();
    if (user === null) return Promise.resolve(null);
    recovering ??= recoverLostPeriods(user, heldPeriod).finally(() => {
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
