import { useVirtualizer } from '@tanstack/react-virtual';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type HTMLAttributes,
  type KeyboardEvent,
  type MouseEvent,
  type TouchEvent,
} from 'react';
import type { Plan } from '../core/api';
import { CONTENT_AREA_ID, focusWhenDrawn, useLoadSequence } from '../core/ui';
import { GOAL_STATUS_LABEL, goalTypeMeta, idText, linkKindLabel, progressPercent, type Goal, type GoalLink } from './goals';
import { LONG_PRESS_MS, SWALLOW_LIFT_MS, movedTooFar } from './gestures';
import { PLAN_STATE_LABEL, listItems, listSections, planState, type ListItem, type ListRow, type SectionKey } from './goalList';
import type { Point } from './layout';
import type { MenuTarget } from './nodeMenu';

type RowHandlers = Pick<
  HTMLAttributes<HTMLDivElement>,
  'onContextMenu' | 'onTouchStart' | 'onTouchMove' | 'onTouchEnd' | 'onTouchCancel'
>;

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

/** Lines drawn beyond the visible ones, above and below, so a short scroll shows no gap. */
const OVERSCAN = 8;
/** Heights a line is assumed to have until it has been drawn and measured. */
const HEAD_HEIGHT = 40;
const GOAL_ROW_HEIGHT = 58;
const ITEM_ROW_HEIGHT = 45;

const statusClass = (status: string) => (status === 'achieved' || status === 'expired' ? status : 'active');

const contentArea = () => document.getElementById(CONTENT_AREA_ID) ?? document.documentElement;

/**
 * The goals grouped by status as indented trees with their links, then the open plans no
 * goal links. Only the lines in view are drawn (a large account has thousands); Tab and
 * Shift+Tab still walk every line, bringing the next one into view.
 */
export function GoalListView({ goals, linksByGoal, openPlans, today, hideDone, selected, onSelect, onMenu }: GoalListViewProps) {
  const [collapsed, setCollapsed] = useState<Set<SectionKey>>(() => new Set(['achieved', 'expired']));
  const pending = useRef<{ point: Point; timer: number } | null>(null);
  const firedAt = useRef(0);
  const list = useRef<HTMLDivElement>(null);
  const beginFocus = useLoadSequence();
  // Where the list starts in the scrolling content area (the page header stands above it).
  const [listTop, setListTop] = useState(0);

  useEffect(() => () => window.clearTimeout(pending.current?.timer), []);

  // Built again only when what they show changes: the virtualizer draws the list several
  // times as it measures the lines, and a large account has thousands of them.
  const sections = useMemo(() => listSections(goals, linksByGoal, openPlans, hideDone), [goals, linksByGoal, openPlans, hideDone]);
  const items = useMemo(() => listItems(sections, collapsed), [sections, collapsed]);
  const estimateSize = useCallback((index: number) => estimatedHeight(items[index]), [items]);
  const keys = useMemo(() => items.map(itemKey), [items]);
  const getItemKey = useCallback((index: number) => keys[index], [keys]);
  const lines = useVirtualizer({
    count: items.length,
    getScrollElement: contentArea,
    estimateSize,
    getItemKey,
    overscan: OVERSCAN,
    scrollMargin: listTop,
    initialRect: { width: 0, height: window.innerHeight },
  });

  // eslint-disable-next-line react-hooks/exhaustive-deps -- measured after every render: anything above the list may have moved it; it only sets a top that moved by a pixel or more
  useLayoutEffect(() => {
    const area = contentArea();
    if (!list.current) return;
    const top = list.current.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop;
    if (Math.abs(top - listTop) >= 1) setListTop(top);
  });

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

  // Tab and Shift+Tab go to the next or previous line, drawn or not; past either end as usual.
  const handleKeyDownCapture = (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey || !(event.target instanceof HTMLElement)) return;
    const line = event.target.parentElement;
    if (!line?.classList.contains('goal-list__line') || line.parentElement !== list.current) return;
    const next = Number(line.dataset.index) + (event.shiftKey ? -1 : 1);
    if (!(next >= 0 && next < items.length)) return;
    event.preventDefault();
    const stillAsked = beginFocus();
    lines.scrollToIndex(next, { align: 'auto' });
    focusWhenDrawn(
      () => list.current?.querySelector<HTMLElement>(`.goal-list__line[data-index="${next}"] > [tabindex]`),
      stillAsked,
    );
  };

  return (
    <div
      ref={list}
      className="goal-list"
      style={{ height: lines.getTotalSize() }}
      onKeyDownCapture={handleKeyDownCapture}
    >
      {lines.getVirtualItems().map((line) => {
        const item = items[line.index];
        return (
          <div
            key={line.key}
            ref={lines.measureElement}
            data-index={line.index}
            className="goal-list__line"
            style={{ transform: `translateY(${line.start - listTop}px)` }}
          >
            {item.kind === 'head' ? (
              <SectionHead item={item} first={line.index === 0} onToggle={toggle} />
            ) : (
              <Row
                row={item.row}
                edge={item.first && item.last ? 'only' : item.first ? 'first' : item.last ? 'last' : undefined}
                today={today}
                selected={item.row.kind === 'goal' && idText(item.row.goal.id) === selected}
                onGoalClick={goalClick}
                handlers={rowHandlers(item.row)}
              />
            )}
          </div>
        );
      })}
    </div>
  );
}

const estimatedHeight = (item: ListItem) =>
  item.kind === 'head' ? HEAD_HEIGHT : item.row.kind === 'goal' ? GOAL_ROW_HEIGHT : ITEM_ROW_HEIGHT;

const itemKey = (item: ListItem) => (item.kind === 'head' ? `s:${item.section.key}` : rowKey(item.row));

function SectionHead({ item, first, onToggle }: { item: Extract<ListItem, { kind: 'head' }>; first: boolean; onToggle: (key: SectionKey) => void }) {
  const { section, open } = item;
  return (
    <div
      className={first ? 'goal-list__head' : 'goal-list__head goal-list__head--later'}
      role="button"
      tabIndex={0}
      aria-expanded={open}
      onClick={() => onToggle(section.key)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onToggle(section.key);
        }
      }}
    >
      <span className={open ? 'goal-list__chevron goal-list__chevron--open' : 'goal-list__chevron'} aria-hidden="true">
        ›
      </span>
      <span className="goal-list__title">{SECTION_TITLES[section.key]}</span>
      <span className="goal-list__count">{section.count}</span>
    </div>
  );
}

const rowKey = (row: ListRow) =>
  row.kind === 'goal'
    ? `g:${idText(row.goal.id)}`
    : row.kind === 'link'
      ? `l:${row.goalId}:${idText(row.link.id)}`
      : `p:${idText(row.plan.id)}`;

/** Where a row stands in its section's box: it rounds the box's top, bottom or both. */
type BoxEdge = 'first' | 'last' | 'only' | undefined;

interface RowProps {
  row: ListRow;
  edge: BoxEdge;
  today: string | undefined;
  selected: boolean;
  onGoalClick: (goal: Goal) => void;
  handlers: RowHandlers;
}

const indent = (depth: number) => ({ paddingLeft: 16 + 20 * depth });

const rowClass = (kind: string, edge: BoxEdge) => `goal-row goal-row--${kind}${edge ? ` goal-row--${edge}` : ''}`;

function Row({ row, edge, today, selected, onGoalClick, handlers }: RowProps) {
  if (row.kind === 'goal') {
    const { goal, depth } = row;
    const meta = goalTypeMeta(goal.goal_type);
    const status = statusClass(goal.status);
    const pct = progressPercent(goal.progress?.ratio);
    return (
      <div
        className={`${rowClass('goal', edge)} goal-row--${status}${selected ? ' goal-row--selected' : ''}`}
        style={indent(depth)}
        role="button"
        tabIndex={0}
        aria-pressed={selected}
        onClick={() => onGoalClick(goal)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            onGoalClick(goal);
          }
        }}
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
    <div
      className={`${rowClass('item', edge)}${isPlan && state === 'done' ? ' goal-row--done' : ''}`}
      style={indent(row.depth)}
      tabIndex={0}
      {...handlers}
    >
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
