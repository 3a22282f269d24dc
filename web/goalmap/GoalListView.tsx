import { useEffect, useRef, useState, type HTMLAttributes, type MouseEvent, type TouchEvent } from 'react';
import type { Plan } from '../core/api';
import { GOAL_STATUS_LABEL, goalTypeMeta, idText, linkKindLabel, progressPercent, type Goal, type GoalLink } from './goals';
import { LONG_PRESS_MS, SWALLOW_LIFT_MS, movedTooFar } from './gestures';
import { PLAN_STATE_LABEL, groupGoals, planState, sectionRows, unlinkedPlans, type ListRow } from './goalList';
import type { Point } from './layout';
import type { MenuTarget } from './nodeMenu';

type RowHandlers = Pick<HTMLAttributes<HTMLDivElement>, 'onContextMenu' | 'onTouchStart' | 'onTouchMove' | 'onTouchEnd' | 'onTouchCancel'>;

type SectionKey = 'active' | 'achieved' | 'expired' | 'unlinked';

interface GoalListViewProps {
  goals: Goal[];
  linksByGoal: ReadonlyMap<string, readonly GoalLink[]>;
  openPlans: Plan[];
  today: string | undefined;
  hideDone: boolean;
  selected: string | null;
  onSelect: (id: string | null) => void;
  onMenu: (target: MenuTarget, point: Point) => void;
}

const SECTION_TITLES: Record<SectionKey, string> = { active: '进行中', achieved: '已达成', expired: '已到期', unlinked: '未关联计划' };

const statusClass = (status: string) => (status === 'achieved' || status === 'expired' ? status : 'active');

/** The goals grouped by status as indented trees with their links, then the open plans no goal links. */
export function GoalListView({ goals, linksByGoal, openPlans, today, hideDone, selected, onSelect, onMenu }: GoalListViewProps) {
  const [collapsed, setCollapsed] = useState<Set<SectionKey>>(() => new Set(['achieved', 'expired']));
  const pending = useRef<{ point: Point; timer: number } | null>(null);
  const firedAt = useRef(0);

  useEffect(() => () => window.clearTimeout(pending.current?.timer), []);

  const groups = groupGoals(goals);
  const sections: { key: SectionKey; count: number; rows: ListRow[] }[] = [
    ...(['active', 'achieved', 'expired'] as const).map((key) => ({
      key,
      count: groups[key].length,
      rows: sectionRows(groups[key], linksByGoal, hideDone),
    })),
    (() => {
      const plans = unlinkedPlans(openPlans, linksByGoal);
      return { key: 'unlinked' as const, count: plans.length, rows: plans.map((plan): ListRow => ({ kind: 'plan', plan, depth: 0 })) };
    })(),
  ].filter((section) => section.rows.length > 0);

  const toggle = (key: SectionKey) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  const targetOf = (row: ListRow): MenuTarget =>
    row.kind === 'goal'
      ? { kind: 'goal', goal: row.goal }
      : row.kind === 'link'
        ? { kind: 'link', goalId: row.goalId, link: row.link }
        : { kind: 'plan', planId: idText(row.plan.id), title: row.plan.title, plan: row.plan };

  const dropPress = () => {
    if (pending.current) window.clearTimeout(pending.current.timer);
    pending.current = null;
  };
  const rowHandlers = (row: ListRow): RowHandlers => ({
    onContextMenu: (event: MouseEvent) => {
      event.preventDefault();
      onMenu(targetOf(row), { x: event.clientX, y: event.clientY });
    },
    onTouchStart: (event: TouchEvent) => {
      dropPress();
      firedAt.current = 0;
      if (event.touches.length !== 1) return;
      const point = { x: event.touches[0].clientX, y: event.touches[0].clientY };
      const timer = window.setTimeout(() => {
        pending.current = null;
        firedAt.current = Date.now();
        onMenu(targetOf(row), point);
      }, LONG_PRESS_MS);
      pending.current = { point, timer };
    },
    onTouchMove: (event: TouchEvent) => {
      const touch = event.touches[0];
      if (pending.current && touch && movedTooFar(pending.current.point, { x: touch.clientX, y: touch.clientY })) dropPress();
    },
    onTouchEnd: dropPress,
    onTouchCancel: dropPress,
  });

  const goalClick = (goal: Goal) => {
    if (firedAt.current && Date.now() - firedAt.current < SWALLOW_LIFT_MS) return;
    const id = idText(goal.id);
    onSelect(selected === id ? null : id);
  };

  return (
    <div className="goal-list">
      {sections.map(({ key, count, rows }) => {
        const open = !collapsed.has(key);
        return (
          <section key={key} className="goal-list__section">
            <div
              className="goal-list__head"
              role="button"
              tabIndex={0}
              aria-expanded={open}
              onClick={() => toggle(key)}
              onKeyDown={(event) => {
                if (event.key === 'Enter' || event.key === ' ') {
                  event.preventDefault();
                  toggle(key);
                }
              }}
            >
              <span className={open ? 'goal-list__chevron goal-list__chevron--open' : 'goal-list__chevron'} aria-hidden="true">
                ›
              </span>
              <span className="goal-list__title">{SECTION_TITLES[key]}</span>
              <span className="goal-list__count">{count}</span>
            </div>
            {open && (
              <div className="card goal-list__rows">
                {rows.map((row) => (
                  <Row
                    key={rowKey(row)}
                    row={row}
                    today={today}
                    selected={row.kind === 'goal' && idText(row.goal.id) === selected}
                    onGoalClick={goalClick}
                    handlers={rowHandlers(row)}
                  />
                ))}
              </div>
            )}
          </section>
        );
      })}
    </div>
  );
}

const rowKey = (row: ListRow) =>
  row.kind === 'goal'
    ? `g:${idText(row.goal.id)}`
    : row.kind === 'link'
      ? `l:${row.goalId}:${idText(row.link.id)}`
      : `p:${idText(row.plan.id)}`;

interface RowProps {
  row: ListRow;
  today: string | undefined;
  selected: boolean;
  onGoalClick: (goal: Goal) => void;
  handlers: RowHandlers;
}

const indent = (depth: number) => ({ paddingLeft: 16 + 20 * depth });

function Row({ row, today, selected, onGoalClick, handlers }: RowProps) {
  if (row.kind === 'goal') {
    const { goal, depth } = row;
    const meta = goalTypeMeta(goal.goal_type);
    const status = statusClass(goal.status);
    const pct = progressPercent(goal.progress?.ratio);
    return (
      <div
        className={`goal-row goal-row--goal goal-row--${status}${selected ? ' goal-row--selected' : ''}`}
        style={indent(depth)}
        onClick={() => onGoalClick(goal)}
        {...handlers}
      >
        <span className="goal-row__bar" aria-hidden="true" />
        <div className="goal-row__main">
          <div className="goal-row__title">
            {depth > 0 && <span className="muted">└ </span>}
            {goal.title}
          </div>
          <div className="goal-row__meta muted">
            <span>{`${meta.icon} ${meta.label}`}</span>
            <span>{GOAL_STATUS_LABEL[goal.status as keyof typeof GOAL_STATUS_LABEL] ?? ''}</span>
            {goal.goal_type === 'rollup' && <span>{`子目标 ${goal.children_achieved}/${goal.child_count}`}</span>}
          </div>
        </div>
        <ProgressRing pct={pct} />
      </div>
    );
  }
  const title = row.kind === 'link' ? row.link.title || '未命名' : row.plan.title;
  const isPlan = row.kind === 'plan' || row.link.entity_kind === 'plan';
  const state = row.kind === 'plan' ? planState(row.plan.done, row.plan.plan_date, today) : planState(row.link.entity_done, row.link.entity_date, today);
  const day = row.kind === 'plan' ? row.plan.plan_date : row.link.entity_date;
  const dot = isPlan ? `plan-${state}` : row.kind === 'link' ? row.link.entity_kind : 'habit';
  return (
    <div className={`goal-row goal-row--item${isPlan && state === 'done' ? ' goal-row--done' : ''}`} style={indent(row.depth)} {...handlers}>
      <span className={`goal-row__dot goal-row__dot--${dot}`} aria-hidden="true" />
      <span className="goal-row__item-title">{title}</span>
      {isPlan ? (
        <>
          <span className={`goal-row__badge goal-row__badge--${state}`}>{PLAN_STATE_LABEL[state]}</span>
          {day && <span className="goal-row__date">{day}</span>}
        </>
      ) : (
        <span className="goal-row__kind muted">{row.kind === 'link' ? linkKindLabel(row.link.entity_kind) : ''}</span>
      )}
    </div>
  );
}

function ProgressRing({ pct }: { pct: number }) {
  const radius = 7;
  const length = 2 * Math.PI * radius;
  return (
    <svg className="goal-row__ring" width="20" height="20" viewBox="0 0 20 20" aria-label={`${pct}%`} role="img">
      <circle cx="10" cy="10" r={radius} fill="none" strokeWidth="3" className="goal-row__ring-track" />
      <circle
        cx="10"
        cy="10"
        r={radius}
        fill="none"
        strokeWidth="3"
        className="goal-row__ring-fill"
        strokeDasharray={`${(length * pct) / 100} ${length}`}
        transform="rotate(-90 10 10)"
      />
    </svg>
  );
}
