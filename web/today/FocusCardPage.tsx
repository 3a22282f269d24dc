import { useEffect, useRef, useState } from 'react';
import { closeCurrentWindow, useWindowDrag, useWindowHandle } from '../core/chrome';
import { emit, listen, type Unlisten } from '../core/shell';
import {
  FOCUS_CARD_DONE_EVENT,
  FOCUS_CARD_READY_EVENT,
  FOCUS_SYNC_EVENT,
  type FocusSyncPayload,
} from './focus/cardBridge';
import { formatClock } from './focus/clock';
import './focus/focusCard.css';

const NOW_REFRESH_MS = 500;
const SECOND_READY_MS = 300;
const ignore = () => {};

function isPayload(value: unknown): value is FocusSyncPayload {
  const payload = value as FocusSyncPayload | null;
  return (
    payload !== null &&
    typeof payload === 'object' &&
    (payload.phase === 'running' || payload.phase === 'paused') &&
    typeof payload.deadlineMs === 'number'
  );
}

/** Remaining whole seconds, progress (0..1) and whether a running countdown has reached its deadline. */
function cardClock(payload: FocusSyncPayload | null, now: number) {
  if (!payload) return { remaining: 0, progress: 1, reached: false };
  const total = payload.totalSec;
  const remaining =
    payload.phase === 'paused'
      ? Math.max(0, Math.floor(payload.frozenRemainingSec ?? 0))
      : Math.max(0, Math.ceil((payload.deadlineMs - now) / 1000));
  const progress = Math.min(1, Math.max(0, total - remaining) / Math.max(1, total));
  const reached = payload.phase === 'running' && now >= payload.deadlineMs;
  return { remaining, progress, reached };
}

/**
 * The floating focus card: a small always-on-top window that counts down the
 * main window's focus period from its absolute deadline, told by "focus-sync".
 * It reports a reached deadline once per running payload with "focus-card:done".
 */
export default function FocusCardPage() {
  const { handle } = useWindowHandle();
  const drag = useWindowDrag('', false);
  const [payload, setPayload] = useState<FocusSyncPayload | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const [pinned, setPinned] = useState(true);
  const current = useRef<FocusSyncPayload | null>(null);
  const doneSent = useRef(false);

  useEffect(() => {
    if (!handle) return;
    let mounted = true;
    handle.isAlwaysOnTop().then((onTop) => mounted && setPinned(onTop === true), ignore);
    return () => {
      mounted = false;
    };
  }, [handle]);

  useEffect(() => {
    let mounted = true;
    let stop: Unlisten | null = null;
    let again: ReturnType<typeof setTimeout> | undefined;
    listen<unknown>(FOCUS_SYNC_EVENT, (next) => {
      if (!isPayload(next)) return;
      const before = current.current;
      // A new running countdown (start, resume) re-arms the done report; the same one sent again does not.
      if (next.phase === 'running' && (before?.phase !== 'running' || before.deadlineMs !== next.deadlineMs)) {
        doneSent.current = false;
      }
      current.current = next;
      setPayload(next);
    }).then((unlisten) => {
      if (!mounted) {
        unlisten();
        return;
      }
      stop = unlisten;
      emit(FOCUS_CARD_READY_EVENT).catch(ignore);
      again = setTimeout(() => emit(FOCUS_CARD_READY_EVENT).catch(ignore), SECOND_READY_MS);
    }, ignore);
    return () => {
      mounted = false;
      clearTimeout(again);
      stop?.();
    };
  }, []);

  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), NOW_REFRESH_MS);
    return () => clearInterval(timer);
  }, []);

  const { remaining, progress, reached } = cardClock(payload, now);

  useEffect(() => {
    if (!reached || doneSent.current) return;
    doneSent.current = true;
    emit(FOCUS_CARD_DONE_EVENT).catch(ignore);
  }, [reached, payload, now]);

  const togglePin = () => {
    const next = !pinned;
    handle?.setAlwaysOnTop(next).then(() => setPinned(next), ignore);
  };

  return (
    <div className="focus-card" role="status" aria-label="专注倒计时卡片">
      <div className="focus-card-head" onMouseDown={drag.onMouseDown}>
        <span className="focus-card-icon" aria-hidden="true">{payload?.icon || '⏱'}</span>
        <span className="focus-card-label">{payload?.label || '专注'}</span>
        {payload?.phase === 'paused' && <span className="focus-card-badge">暂停</span>}
        {reached && <span className="focus-card-badge is-reached">到点</span>}
        <span className="focus-card-grip" title="按住拖动卡片" aria-hidden="true">⠿</span>
      </div>
      <div className="focus-card-clock" onMouseDown={drag.onMouseDown}>
        {reached ? '00:00' : formatClock(remaining)}
      </div>
      <div className="focus-card-bar">
        <div className="focus-card-fill" style={{ width: `${(reached ? 1 : progress) * 100}%` }} />
      </div>
      <div className="focus-card-tools">
        <button type="button" className="focus-card-tool" title={pinned ? '取消置顶' : '重新置顶'} onClick={togglePin}>
          {pinned ? '📌 已置顶' : '📍 取消置顶'}
        </button>
        <button
          type="button"
          className="focus-card-tool"
          title="关闭卡片（不影响专注计时）"
          onClick={() => void closeCurrentWindow()}
        >
          ✕ 关闭
        </button>
      </div>
    </div>
  );
}
