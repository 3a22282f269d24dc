import { RANGE_PRESETS } from '../../core/utils';
import type { Plan } from '../../core/api';

/** The plans list reaches this many days past today. */
export const UPCOMING_DAYS = 30;

export type PlanStatusFilter = 'all' | 'todo' | 'done';

export const PLAN_STATUS_FILTERS: { value: PlanStatusFilter; label: string }[] = [
  { value: 'all', label: '全部' },
  { value: 'todo', label: '未完成' },
  { value: 'done', label: '已完成' },
];

/** Texts of the home page's overdue strip. */
export const OVERDUE_TEXTS = {
  text: (n: number) => `有 ${n} 项计划逾期未完成`,
  go: '去顺延 ›',
};

export const DEFAULT_LIST_DAYS = 30;

/** The list's query: unknown values fall back to every status and 30 days. */
export function readPlanQuery(params: URLSearchParams): { status: PlanStatusFilter; days: number } {
  const status = params.get('status');
  const days = params.get('days');
  return {
    status: status === 'all' || status === 'todo' || status === 'done' ? status : 'all',
    days: RANGE_PRESETS.find((preset) => String(preset) === days) ?? DEFAULT_LIST_DAYS,
  };
}

/** By day, then by the order within the day. */
export function planOrder(a: Plan, b: Plan): number {
  if (a.plan_date !== b.plan_date) return a.plan_date < b.plan_date ? -1 : 1;
  return a.sort_order - b.sort_order;
}

export const isOverdue = (plan: Plan, serviceDay: string) => serviceDay !== '' && plan.plan_date < serviceDay && !plan.done;

export const passesFilter = (plan: Plan, status: PlanStatusFilter) =>
  status === 'all' || (status === 'done' ? plan.done : !plan.done);

/** The plans of several windows, one copy per id (a later window's copy wins), in plan order. */
export function mergeWindows(windows: Plan[][]): Plan[] {
  const byId = new Map<unknown, Plan>();
  for (const plan of windows.flat()) byId.set(plan.id, plan);
  return [...byId.values()].sort(planOrder);
}

/** The list with this copy in place of the plan with the same id, sorted again. */
export function replacePlan(plans: Plan[], plan: Plan): Plan[] {
  return plans.map((item) => (item.id === plan.id ? plan : item)).sort(planOrder);
}

export interface DayGroup {
  day: string;
  plans: Plan[];
}

/** Consecutive plans of one day, in the order given. */
export function groupByDay(plans: Plan[]): DayGroup[] {
  const groups: DayGroup[] = [];
  for (const plan of plans) {
    const last = groups.at(-1);
    if (last && last.day === plan.plan_date) last.plans.push(plan);
    else groups.push({ day: plan.plan_date, plans: [plan] });
  }
  return groups;
}

/** The two sections: days after the service's day ascending, the others newest first. */
export function planSections(plans: Plan[], serviceDay: string, status: PlanStatusFilter) {
  const shown = plans.filter((plan) => passesFilter(plan, status)).sort(planOrder);
  const upcoming = serviceDay ? shown.filter((plan) => plan.plan_date > serviceDay) : [];
  const due = serviceDay ? shown.filter((plan) => plan.plan_date <= serviceDay) : shown;
  return { upcoming: groupByDay(upcoming), due: groupByDay(due).reverse() };
}
