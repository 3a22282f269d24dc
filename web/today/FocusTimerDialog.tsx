import { useEffect, useRef, useState, type RefObject } from 'react';
import type { FocusSession } from '../core/api';
import { useFocusTrap } from '../core/ui';
import { dayMonthText } from '../core/utils';
import { useOverlayClose } from '../core/ui/overlay';
import { SheetHead } from './plans/BottomSheet';
import {
  FOCUS_MAX_MINUTES,
  FOCUS_MIN_MINUTES,
  FOCUS_PRESETS,
  elapsedSeconds,
  focusSession,
  formatClock,
  formatDuration,
  type FocusSessionState,
  type FocusTarget,
} from './focus/focusSession';

interface FocusTimerDialogProps {
  open: boolean;
  target: FocusTarget | null;
  /** The service's day the page shows. */
  today: string;
  /** The sessions the page lists for that day. */
  sessions: readonly FocusSession[];
  onClose: () => void;
  onCheckIn: (target: FocusTarget) => void;
  /** A period was saved (also while the dialog was closed). */
  onSaved: () => void;
}

/** The timer's state, followed for as long as the dialog is mounted; a new save calls `onSaved`. */
function useFocusState(onSaved: () => void): FocusSessionState {
  const [state, setState] = useState(focusSession.getState);
  const seenVersion = useRef(state.savedVersion);
  const saved = useRef(onSaved);
  saved.current = onSaved;
  useEffect(
    () =>
      focusSession.subscribe((next) => {
        setState(next);
        if (next.savedVersion !== seenVersion.current) {
          seenVersion.current = next.savedVersion;
          saved.current();
        }
      }),
    [],
  );
  return state;
}

function subtitle(state: FocusSessionState, title: string): string {
  switch (state.phase) {
    case 'running':
      return '专注中 · 保持节奏';
    case 'paused':
      return '已暂停 · 随时继续';
    case 'finished':
      if (state.result?.completed) return '走完了计划时长';
      // Recorded only once saved: after a failed save the period waits for a retry.
      return state.result?.saved ? '提前结束，投入已记录' : '提前结束';
    default:
      return `选一个时长，开始一段${title}专注`;
  }
}

/**
 * The custom minutes as typed: kept as text while the user types, clamped when
 * the field loses the focus or the period starts. A blank field keeps the
 * planned minutes.
 */
function useCustomMinutes(plannedMinutes: number) {
  const [typed, setTyped] = useState<string | null>(null);
  const commit = () => {
    if (typed !== null && typed.trim() !== '') focusSession.setPlannedMinutes(typed);
    setTyped(null);
  };
  return { text: typed ?? String(plannedMinutes), type: setTyped, commit, drop: () => setTyped(null) };
}

function SetupBody({ state, onCancel }: { state: FocusSessionState; onCancel: () => void }) {
  const custom = useCustomMinutes(state.plannedMinutes);
  const start = () => {
    custom.commit();
    focusSession.start();
  };
  return (
    <>
      <div id="focus-minutes-label" className="sheet-field__label">
        专注时长（分钟）
      </div>
      <div className="chip-row" role="group" aria-labelledby="focus-minutes-label">
        {FOCUS_PRESETS.map((minutes) => (
          <button
            key={minutes}
            type="button"
            className={minutes === state.plannedMinutes ? 'chip active' : 'chip'}
            aria-pressed={minutes === state.plannedMinutes}
            onClick={() => {
              custom.drop();
              focusSession.setPlannedMinutes(minutes);
            }}
          >
            {minutes}
          </button>
        ))}
      </div>
      <label className="focus-dialog__custom">
        <span>自定义</span>
        <input
          className="field"
          type="number"
          min={FOCUS_MIN_MINUTES}
          max={FOCUS_MAX_MINUTES}
          value={custom.text}
          onChange={(event) => custom.type(event.target.value)}
          onBlur={custom.commit}
        />
        <span className="muted">{`${FOCUS_MIN_MINUTES}–${FOCUS_MAX_MINUTES} 分钟`}</span>
      </label>
      <div className="modal-actions">
        <span className="modal-actions__gap" />
        <button type="button" className="btn" onClick={onCancel}>
          取消
        </button>
        <button type="button" className="btn primary" onClick={start}>
          开始专注
        </button>
      </div>
    </>
  );
}

/**
 * The button that had the focus (开始专注, 提前结束, 暂停) went with the stage before: the
 * next step is this stage's main action, else the dialog itself, never the page's body.
 */
function useStageFocus(actions: RefObject<HTMLDivElement | null>): void {
  useEffect(() => {
    const primary = actions.current?.querySelector<HTMLButtonElement>('.btn.primary:not(:disabled)');
    (primary ?? actions.current?.closest<HTMLElement>('[role="dialog"]'))?.focus();
  }, [actions]);
}

function RunningBody({ state }: { state: FocusSessionState }) {
  const actions = useRef<HTMLDivElement>(null);
  useStageFocus(actions);
  const planned = state.plannedMinutes * 60;
  const elapsed = elapsedSeconds(state.startedAtMs ?? Date.now(), state.pausedMs, state.pauseStartedAtMs, Date.now());
  const share = Math.min(1, elapsed / planned);
  return (
    <>
      <div className="focus-dialog__clock">{formatClock(Math.max(0, planned - elapsed))}</div>
      <div className="focus-dialog__bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(share * 100)}>
        <div className="focus-dialog__fill" style={{ width: `${share * 100}%` }} />
      </div>
      <div className="focus-dialog__line muted">{`计划 ${state.plannedMinutes} 分钟 · 已投入 ${formatDuration(elapsed)}`}</div>
      <div ref={actions} className="modal-actions">
        <span className="modal-actions__gap" />
        <button type="button" className="btn" disabled={state.saving} onClick={() => focusSession.finishEarly()}>
          提前结束
        </button>
        <button type="button" className="btn primary" disabled={state.saving} onClick={() => focusSession.togglePause()}>
          {state.phase === 'paused' ? '继续' : '暂停'}
        </button>
      </div>
    </>
  );
}

/**
 * Where a saved period went. The service files a session under the day it
 * started: a period across the service's midnight lands on the day before the
 * one the page has moved on to, and the text names that day.
 */
export function filedText(saved: FocusSession, startedDay: string, today: string, shown: readonly FocusSession[]): string {
  const listed = shown.some((session) => String(session.id) === String(saved.id));
  if (listed || !startedDay || startedDay === today) return '已记录到今日专注';
  return `已记录到 ${dayMonthText(startedDay)}的专注`;
}

/** The day the page showed when the held period started. */
function useStartedDay(startedAtMs: number | null, today: string): string {
  const started = useRef<{ at: number; day: string } | null>(null);
  if (startedAtMs !== null && started.current?.at !== startedAtMs) started.current = { at: startedAtMs, day: today };
  return started.current?.day ?? '';
}

interface FinishedBodyProps {
  state: FocusSessionState;
  /** What the dialog says of a saved period. */
  savedText: string;
  onDone: () => void;
  onCheckIn: () => void;
}

function FinishedBody({ state, savedText, onDone, onCheckIn }: FinishedBodyProps) {
  const actions = useRef<HTMLDivElement>(null);
  useStageFocus(actions);
  const result = state.result;
  if (!result) return null;
  const spent = formatDuration(result.actualSeconds);
  const failed = result.saved === null && result.error !== null;
  return (
    <>
      <div className="focus-dialog__clock focus-dialog__clock--mark" aria-hidden="true">
        {result.completed ? '✓' : '✋'}
      </div>
      {result.completed ? (
        <div className="focus-dialog__result">
          <div>{`完成 ${result.plannedMinutes} 分钟专注`}</div>
          <div className="muted">{`实际投入 ${spent}`}</div>
        </div>
      ) : (
        <div className="focus-dialog__result">{`提前结束 · 实际投入 ${spent}`}</div>
      )}
      {result.saved && <div className="focus-dialog__line muted">{savedText}</div>}
      {failed && <div className="focus-dialog__line form-error">{`保存失败：${result.error}`}</div>}
      <div ref={actions} className="modal-actions">
        <span className="modal-actions__gap" />
        {failed ? (
          <>
            <button type="button" className="btn" disabled={state.saving} onClick={onDone}>
              稍后再说
            </button>
            <button type="button" className="btn primary" disabled={state.saving} onClick={() => focusSession.retrySave()}>
              重试保存
            </button>
          </>
        ) : (
          <>
            {result.followUp === 'check_in' && (
              <button type="button" className="btn" onClick={onCheckIn}>
                去打卡
              </button>
            )}
            <button type="button" className="btn primary" onClick={onDone}>
              完成
            </button>
          </>
        )}
      </div>
    </>
  );
}

/**
 * The dialog over the one focus timer. It stays mounted while the day is shown
 * so that a period saved while it is closed still reloads the page; opening it
 * prepares a period for the target, or shows the period already under way.
 */
export function FocusTimerDialog({ open, target, today, sessions, onClose, onCheckIn, onSaved }: FocusTimerDialogProps) {
  const state = useFocusState(onSaved);
  const startedDay = useStartedDay(state.startedAtMs, today);
  const shown = open && state.phase !== 'idle';
  const panel = useRef<HTMLDivElement>(null);

  const targetRef = useRef(target);
  targetRef.current = target;
  useEffect(() => {
    if (open) focusSession.openSetup(targetRef.current ?? undefined);
  }, [open]);
  // A period prepared but never started ends with the page, so that the next
  // "专注" prepares one for its own habit instead of showing the old target.
  useEffect(() => () => focusSession.cancelSetup(), []);

  const close = () => {
    const phase = focusSession.getState().phase;
    if (phase === 'running' || phase === 'paused') return;
    if (phase === 'setup') focusSession.cancelSetup();
    if (phase === 'finished') focusSession.closeFinished();
    onClose();
  };
  const checkIn = () => {
    const finishedFor = state.target;
    focusSession.closeFinished();
    onClose();
    if (finishedFor) onCheckIn(finishedFor);
  };
  useFocusTrap(shown, panel, 'first', close);
  const overlay = useOverlayClose(close);
  if (!shown) return null;

  const title = state.target?.title || '自由专注';
  const icon = state.target?.icon || '⏱';
  return (
    <div className="modal-overlay modal-overlay--center" {...overlay}>
      <div ref={panel} className="modal-panel focus-dialog" role="dialog" aria-modal="true" aria-label={`专注 · ${title}`} tabIndex={-1}>
        <SheetHead icon={icon} title={title} sub={subtitle(state, title)} />
        {state.phase === 'setup' && <SetupBody state={state} onCancel={close} />}
        {(state.phase === 'running' || state.phase === 'paused') && <RunningBody state={state} />}
        {state.phase === 'finished' && (
          <FinishedBody
            state={state}
            savedText={state.result?.saved ? filedText(state.result.saved, startedDay, today, sessions) : ''}
            onDone={close}
            onCheckIn={checkIn}
          />
        )}
      </div>
    </div>
  );
}
