import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { timeHHMM } from '../core/utils';
import type { FocusSession } from '../core/api';

interface FocusTimelineRowProps {
  timeText: string;
  title: string | null;
  minutes: number;
  completed: boolean;
  expanded: boolean;
  onToggle: () => void;
}

/**
 * Whether the element's content is taller than its box: measured while the
 * row is collapsed, and again whenever the box changes size (at most once
 * per frame). An expanded row keeps what was measured before it unfolded.
 */
function useClipped(expanded: boolean) {
  const ref = useRef<HTMLSpanElement>(null);
  const [clipped, setClipped] = useState(false);
  useLayoutEffect(() => {
    const element = ref.current;
    if (expanded || !element) return;
    const measure = () => setClipped(element.scrollHeight > element.clientHeight + 1);
    measure();
    if (typeof ResizeObserver !== 'function') return;
    let frame = 0;
    const observer = new ResizeObserver(() => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        measure();
      });
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [expanded]);
  return { ref, clipped };
}

/** One focus session of the day; a title cut to two lines makes the row unfold on a press. */
export function FocusTimelineRow({ timeText, title, minutes, completed, expanded, onToggle }: FocusTimelineRowProps) {
  const { ref, clipped: toggles } = useClipped(expanded);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    onToggle();
  };
  const buttonProps = toggles ? { role: 'button', tabIndex: 0, 'aria-expanded': expanded, onClick: onToggle, onKeyDown } : {};
  return (
    <div className={toggles ? 'focus-row focus-row--toggle' : 'focus-row'} {...buttonProps}>
      <span className="focus-row__time">{timeText}</span>
      <span className={completed ? 'focus-row__dot focus-row__dot--done' : 'focus-row__dot'} aria-hidden="true" />
      <span className="focus-row__main">
        <span ref={ref} className={expanded ? 'focus-row__title focus-row__title--open' : 'focus-row__title'}>
          {title}
          {toggles && !expanded && <span className="focus-row__more">展开 ▾</span>}
        </span>
        <span className="focus-row__meta">
          {`${minutes} 分钟 · ${completed ? '已完成' : '中途结束'}`}
          {toggles && expanded && <span className="focus-row__less">收起 ▴</span>}
        </span>
      </span>
    </div>
  );
}

interface FocusTodayCardProps {
  sessions: FocusSession[];
  expanded: ReadonlySet<FocusSession['id']>;
  onToggle: (id: FocusSession['id']) => void;
}

/** Today's focus sessions in the order they started. */
export function FocusTodayCard({ sessions, expanded, onToggle }: FocusTodayCardProps) {
  const ordered = [...sessions].sort((a, b) => (a.started_at < b.started_at ? -1 : a.started_at > b.started_at ? 1 : 0));
  return (
    <section className="card" aria-label="今日专注">
      <div className="card-title">今日专注</div>
      {ordered.length === 0 ? (
        <div className="empty">今天还没有专注记录</div>
      ) : (
        <div className="focus-timeline">
          {ordered.map((session) => (
            <FocusTimelineRow
              key={session.id}
              timeText={timeHHMM(session.started_at)}
              title={session.title}
              minutes={Math.round(session.actual_seconds / 60)}
              completed={session.completed}
              expanded={expanded.has(session.id)}
              onToggle={() => onToggle(session.id)}
            />
          ))}
        </div>
      )}
    </section>
  );
}
