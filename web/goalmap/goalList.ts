import type { Plan } from '../core/api';
import { idText, planWhen, progressPercent, type Goal, type GoalLink } from './goals';
import { linkedPlanIds } from './graph';

/** The goal page's list view and header figures, and its two stored settings. */

export interface GoalGroups {
  active: Goal[];
  achieved: Goal[];
  expired: Goal[];
}

export function groupGoals(goals: readonly Goal[]): GoalGroups {
  const groups: GoalGroups = { active: [], achieved: [], expired: [] };
  for (const goal of goals) {
    if (goal.status === 'active' || goal.status === 'achieved' || goal.status === 'expired') groups[goal.status].push(goal);
  }
  return groups;
}

const MAX_DEPTH = 4;

/**
 * The goals as a tree walk: sub-goals under their parents in input order (depth at most 4),
 * then goals in a parent cycle (and those below them) at depth 0. Linear in the goals, and
 * without recursion, so a long chain of sub-goals cannot exhaust the stack.
 */
export function orderTree(goals: readonly Goal[]): { goal: Goal; depth: number }[] {
  const ids = new Set(goals.map((goal) => idText(goal.id)));
  const roots: Goal[] = [];
  const children = new Map<string, Goal[]>();
  for (const goal of goals) {
    const parent = idText(goal.parent_id);
    const siblings = children.get(parent);
    if (!parent || !ids.has(parent)) roots.push(goal);
    else if (siblings) siblings.push(goal);
    else children.set(parent, [goal]);
  }
  const visited = new Set<string>();
  const rows: { goal: Goal; depth: number }[] = [];
  const walk = (root: Goal) => {
    const stack = [{ goal: root, depth: 0 }];
    for (let next = stack.pop(); next; next = stack.pop()) {
      const id = idText(next.goal.id);
      if (visited.has(id)) continue;
      visited.add(id);
      rows.push(next);
      const below = children.get(id) ?? [];
      const depth = Math.min(next.depth + 1, MAX_DEPTH);
      for (let index = below.length - 1; index >= 0; index -= 1) stack.push({ goal: below[index], depth });
    }
  };
  roots.forEach(walk);
  for (const goal of goals) {
    const id = idText(goal.id);
    if (!visited.has(id)) {
      visited.add(id);
      rows.push({ goal, depth: 0 });
    }
  }
  return rows;
}

export type ListRow =
  | { kind: 'goal'; goal: Goal; depth: number }
  | { kind: 'link'; goalId: string; link: GoalLink; depth: number }
  | { kind: 'plan'; plan: Plan; depth: 0 };

/** A status section's rows: the goal tree, each goal followed by its shown links one level deeper. */
export function sectionRows(goals: readonly Goal[], linksByGoal: ReadonlyMap<string, readonly GoalLink[]>, hideDone: boolean): ListRow[] {
  const rows: ListRow[] = [];
  for (const { goal, depth } of orderTree(goals)) {
    rows.push({ kind: 'goal', goal, depth });
    const goalId = idText(goal.id);
    for (const link of linksByGoal.get(goalId) ?? []) {
      if (link.missing === true) continue;
      if (hideDone && link.entity_kind === 'plan' && link.entity_done === true) continue;
      rows.push({ kind: 'link', goalId, link, depth: depth + 1 });
    }
  }
  return rows;
}

/** Open plans that no goal links, by day (same-day plans keep their order). */
export function unlinkedPlans(openPlans: readonly Plan[], linksByGoal: ReadonlyMap<string, readonly GoalLink[]>): Plan[] {
  const linked = linkedPlanIds(linksByGoal);
  return openPlans
    .filter((plan) => !linked.has(idText(plan.id)))
    .map((plan, index) => ({ plan, index }))
    .sort((a, b) => (a.plan.plan_date < b.plan.plan_date ? -1 : a.plan.plan_date > b.plan.plan_date ? 1 : a.index - b.index))
    .map(({ plan }) => plan);
}

export type SectionKey = 'active' | 'achieved' | 'expired' | 'unlinked';

export interface ListSection {
  key: SectionKey;
  count: number;
  rows: ListRow[];
}

/** The list view's sections in order, those without rows left out: goals by status, then the unlinked open plans. */
export function listSections(
  goals: readonly Goal[],
  linksByGoal: ReadonlyMap<string, readonly GoalLink[]>,
  openPlans: readonly Plan[],
  hideDone: boolean,
): ListSection[] {
  const groups = groupGoals(goals);
  const plans = unlinkedPlans(openPlans, linksByGoal);
  return [
    ...(['active', 'achieved', 'expired'] as const).map((key) => ({
      key,
      count: groups[key].length,
      rows: sectionRows(groups[key], linksByGoal, hideDone),
    })),
    { key: 'unlinked' as const, count: plans.length, rows: plans.map((plan): ListRow => ({ kind: 'plan', plan, depth: 0 })) },
  ].filter((section) => section.rows.length > 0);
}

/** One line of the list view: a section's head, or a row with whether it opens or closes its section's box. */
export type ListItem =
  | { kind: 'head'; section: ListSection; open: boolean }
  | { kind: 'row'; row: ListRow; first: boolean; last: boolean };

/** The list view's lines top to bottom: every section's head, then its rows while it is open. */
export function listItems(sections: readonly ListSection[], collapsed: ReadonlySet<SectionKey>): ListItem[] {
  const items: ListItem[] = [];
  for (const section of sections) {
    const open = !collapsed.has(section.key);
    items.push({ kind: 'head', section, open });
    if (!open) continue;
    section.rows.forEach((row, index) => items.push({ kind: 'row', row, first: index === 0, last: index === section.rows.length - 1 }));
  }
  return items;
}

export type PlanState = 'done' | 'overdue' | 'today' | 'future';

export const planState = (done: boolean | undefined, day: string | null | undefined, today: string | undefined): PlanState =>
  done === true ? 'done' : planWhen(day, today);

export const PLAN_STATE_LABEL: Readonly<Record<PlanState, string>> = {
  done: '已完成',
  overdue: '逾期',
  today: '今天',
  future: '计划',
};

export interface GoalInsight {
  total: number;
  active: number;
  /** Goals known to have links; with goals whose links are unknown, the true count may be higher. */
  linked: number;
  /** Goals whose links could not be loaded. */
  linksUnknown: number;
  average: number;
}

export function goalInsight(
  goals: readonly Goal[],
  linksByGoal: ReadonlyMap<string, readonly GoalLink[]>,
  unknownLinks: ReadonlySet<string> = new Set(),
): GoalInsight {
  const active = goals.filter((goal) => goal.status === 'active');
  const linked = goals.filter((goal) => (linksByGoal.get(idText(goal.id)) ?? []).some((link) => link.missing !== true));
  const sum = active.reduce((total, goal) => total + progressPercent(goal.progress?.ratio), 0);
  return {
    total: goals.length,
    active: active.length,
    linked: linked.length,
    linksUnknown: goals.filter((goal) => unknownLinks.has(idText(goal.id))).length,
    average: active.length ? Math.floor(sum / active.length + 0.5) : 0,
  };
}

export const VIEW_KEY = 'novaquill.dash.goalmap.view';
export const HIDE_DONE_KEY = 'novaquill.dash.goalmap.hideDone';

export type GoalView = 'map' | 'list';

function readSetting(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeSetting(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // A full or refused storage only loses the remembered choice.
  }
}

export const readView = (): GoalView => (readSetting(VIEW_KEY) === 'list' ? 'list' : 'map');
export const writeView = (view: GoalView) => writeSetting(VIEW_KEY, view);
export const readHideDone = (): boolean => readSetting(HIDE_DONE_KEY) === '1';
export const writeHideDone = (hide: boolean) => writeSetting(HIDE_DONE_KEY, hide ? '1' : '0');
