import { useCallback, useEffect, useRef, useState } from 'react';
import { useSearchParams } from 'react-router-dom';
import { lastServiceDay, type Plan, planApi } from '../../core/api';
import { AddIconButton, AsyncState, ConfirmModal, toastError, toastSuccess, useServiceDay } from '../../core/ui';
import { RANGE_WINDOW_DAYS, addDays, laterDay, relativeDayLabel, splitRange, todayLocal } from '../../core/utils';
import { PlanCompleteSheet } from './PlanCompleteSheet';
import { PlanFormModal } from './PlanFormModal';
import { PlanRow } from './PlanRow';
import {
  PLAN_STATUS_FILTERS,
  UPCOMING_DAYS,
  isOverdue,
  mergeWindows,
  planOrder,
  planSections,
  readPlanQuery,
  replacePlan,
  type DayGroup,
} from './plansList';
import { SwipeProvider, SwipeRow, type SwipeAction } from '../../core/ui/SwipeRow';
import { usePlanCompletion } from './usePlanCompletion';

/** Plans of the last days and of the next 30 days, by day, with moving, editing, completing and deleting. */
export function PlansCard() {
  const [params] = useSearchParams();
  const { status, days } = readPlanQuery(params);
  const [plans, setPlans] = useState<Plan[] | null>(null);
  /** The service's day as the list's answer named it. */
  const [listDay, setListDay] = useState('');
  // The day the range is counted from: the service's, once an answer has named it.
  const [rangeDay, setRangeDay] = useState(() => lastServiceDay() || todayLocal());
  // The service's day moves on (its midnight, or its first answer after a start without it): shown at once, the list read again.
  const currentDay = useServiceDay();
  const serviceDay = listDay && laterDay(listDay, currentDay);
  useEffect(() => {
    if (currentDay && currentDay !== rangeDay) setRangeDay(currentDay);
  }, [currentDay, rangeDay]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [reloads, setReloads] = useState(0);
  const [movingId, setMovingId] = useState<Plan['id'] | ''>('');
  const [movingAll, setMovingAll] = useState(false);
  const [formTarget, setFormTarget] = useState<{ plan: Plan | null } | null>(null);
  const [deleting, setDeleting] = useState<Plan | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);
  const movingRef = useRef(false);

  const put = useCallback((plan: Plan) => setPlans((current) => (current ? replacePlan(current, plan) : current)), []);
  const completion = usePlanCompletion(put);

  useEffect(() => {
    let current = true;
    setLoading(true);
    setError(null);
    const range = { start: addDays(rangeDay, -(days - 1)), end: addDays(rangeDay, UPCOMING_DAYS) };
    const windows = splitRange(range.start, range.end, RANGE_WINDOW_DAYS);
    Promise.all(windows.map((window) => planApi.list<Plan>(window.start, window.end)))
      .then((answers) => {
        if (!current) return;
        setPlans(mergeWindows(answers.map((answer) => answer.items ?? [])));
        const today = answers[0]?.today ?? '';
        setListDay(today);
        // Counted from another day than the service's (the device's, in another zone): ask again for the service's.
        if (today && today !== rangeDay) setRangeDay(today);
      })
      .catch((failure: unknown) => {
        if (!current) return;
        toastError(failure);
        setError(failure instanceof Error ? failure.message : '');
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [days, reloads, rangeDay]);

  const retry = () => {
    setError(null);
    setReloads((n) => n + 1);
  };

  /** Moves one plan to a day: the moved copy at once, the answer after, the old plan back on failure. */
  const movePlan = async (plan: Plan, day: string) => {
    if (day === plan.plan_date) return;
    setMovingId(plan.id);
    put({ ...plan, plan_date: day });
    try {
      put(await planApi.update<Plan>(plan.id, { plan_date: day }));
    } catch (failure) {
      toastError(failure);
      put(plan);
    } finally {
      setMovingId('');
    }
  };

  const moveOne = async (plan: Plan, which: 'today' | 'tomorrow') => {
    if (movingRef.current || !serviceDay) return;
    movingRef.current = true;
    await movePlan(plan, which === 'today' ? serviceDay : addDays(serviceDay, 1));
    movingRef.current = false;
  };

  const moveAll = async () => {
    if (movingAll || movingRef.current || !serviceDay || !plans) return;
    const overdue = plans.filter((plan) => isOverdue(plan, serviceDay));
    if (overdue.length === 0) return;
    movingRef.current = true;
    setMovingAll(true);
    for (const plan of overdue) await movePlan(plan, serviceDay);
    setMovingAll(false);
    movingRef.current = false;
  };

  const confirmDelete = async () => {
    if (!deleting || deleteBusy) return;
    setDeleteBusy(true);
    try {
      await planApi.remove(deleting.id);
      toastSuccess('计划已删除');
      const goneId = deleting.id;
      setPlans((current) => current?.filter((plan) => plan.id !== goneId) ?? current);
      setDeleting(null);
    } catch (failure) {
      toastError(failure);
    } finally {
      setDeleteBusy(false);
    }
  };

  const openSheet = (plan: Plan) => {
    if (completion.busy || movingId !== '' || movingAll) return;
    completion.pick(plan);
  };

  const putSorted = (plan: Plan, added: boolean) => {
    setPlans((current) => {
      const list = current ?? [];
      return added ? [...list, plan].sort(planOrder) : replacePlan(list, plan);
    });
    setFormTarget(null);
  };

  const all = plans ?? [];
  const doneCount = all.filter((plan) => plan.done).length;
  const upcomingCount = serviceDay ? all.filter((plan) => plan.plan_date > serviceDay).length : 0;
  const overdueCount = all.filter((plan) => isOverdue(plan, serviceDay)).length;
  const actionsLocked = movingId !== '' || movingAll || completion.busy;
  const filterLabel = PLAN_STATUS_FILTERS.find((filter) => filter.value === status)?.label ?? '';

  // No counts before a list was shown: a failed first load has none to give.
  const hint =
    plans === null
      ? loading
        ? '加载中…'
        : ''
      : `近 ${days} 天 ${all.length} 条 · 完成 ${doneCount}` +
        (upcomingCount > 0 ? ` · 待执行 ${upcomingCount}` : '') +
        (overdueCount > 0 ? ` · 逾期 ${overdueCount}` : '');

  const rowActions = (plan: Plan): SwipeAction[] => {
    const overdue = isOverdue(plan, serviceDay);
    return [
      { key: 'edit', label: '编辑', tone: 'act', disabled: actionsLocked, onClick: () => setFormTarget({ plan }) },
      ...(overdue
        ? ([
            { key: 'today', label: '顺延今天', shortLabel: '顺延今', tone: 'act', disabled: actionsLocked, onClick: () => void moveOne(plan, 'today') },
            { key: 'tomorrow', label: '顺延明天', shortLabel: '顺延明', tone: 'act', disabled: actionsLocked, onClick: () => void moveOne(plan, 'tomorrow') },
          ] satisfies SwipeAction[])
        : []),
      { key: 'delete', label: '删除', tone: 'del', disabled: actionsLocked || deleteBusy, onClick: () => setDeleting(plan) },
    ];
  };

  const renderGroups = (groups: DayGroup[]) =>
    groups.map((group) => (
      <div key={group.day} className="plan-day">
        <div className="plan-day__head">
          <span>{relativeDayLabel(group.day, serviceDay)}</span>
          <span className="muted">{`${group.plans.length} 项`}</span>
        </div>
        {group.plans.map((plan) => {
          const actions = rowActions(plan);
          return (
            <SwipeRow key={plan.id} id={plan.id} className="plan-line" clickable={false} activate={() => {}} actions={actions}>
              <PlanRow plan={plan} hideMeta onActivate={openSheet} />
            </SwipeRow>
          );
        })}
      </div>
    ));

  const body = () => {
    if (loading && plans === null) return <div className="empty">加载中…</div>;
    if (error !== null && plans === null) return <AsyncState loading={false} error={error} onRetry={retry} />;
    if (all.length === 0) return <div className="empty">{`近 ${days} 天没有计划，点右上角「＋」排一条吧`}</div>;
    const sections = planSections(all, serviceDay, status);
    if (sections.upcoming.length === 0 && sections.due.length === 0) {
      return <div className="empty">{`近 ${days} 天没有符合「${filterLabel}」的计划`}</div>;
    }
    return (
      <>
        {sections.upcoming.length > 0 && (
          <section className="plan-section">
            <div className="plan-section__label">{`待执行 · 未来 ${UPCOMING_DAYS} 天`}</div>
            <SwipeProvider>{renderGroups(sections.upcoming)}</SwipeProvider>
          </section>
        )}
        {sections.due.length > 0 && (
          <section className="plan-section">
            {sections.upcoming.length > 0 && <div className="plan-section__label">{`已到期 · 近 ${days} 天`}</div>}
            <SwipeProvider>{renderGroups(sections.due)}</SwipeProvider>
          </section>
        )}
      </>
    );
  };

  const sheetPlan = completion.plan;
  return (
    <div className="card plans-card">
      <div className="card-title">
        <span>计划</span>
        <span className="hint">{hint}</span>
        <span className="modal-actions__gap" />
        <AddIconButton label="新建计划" onClick={() => setFormTarget({ plan: null })} />
      </div>
      {overdueCount > 0 && (
        <div className="plan-overdue">
          <span>{`${overdueCount} 项逾期未完成`}</span>
          <button type="button" className="btn sm" disabled={movingAll} onClick={() => void moveAll()}>
            {movingAll ? '顺延中…' : '全部顺延到今天'}
          </button>
        </div>
      )}
      {body()}
      <PlanCompleteSheet
        open={sheetPlan !== null}
        plan={sheetPlan}
        busy={completion.busy}
        canStart={!!sheetPlan && !sheetPlan.done && serviceDay !== '' && sheetPlan.plan_date <= serviceDay}
        onClose={completion.close}
        {...completion.handlers}
      />
      <PlanFormModal
        open={formTarget !== null}
        original={formTarget?.plan ?? null}
        today={serviceDay}
        onClose={() => setFormTarget(null)}
        onCreated={(plan) => putSorted(plan, true)}
        onUpdated={(plan) => putSorted(plan, false)}
      />
      <ConfirmModal
        open={deleting !== null}
        title="删除计划？"
        content={`删除计划「${deleting?.title ?? ''}」？删除后从列表移除。`}
        confirmText="删除"
        danger
        busy={deleteBusy}
        onConfirm={() => void confirmDelete()}
        onClose={() => setDeleting(null)}
      />
    </div>
  );
}
