import type { Plan } from '../today/records';
import type { Wish } from '../records/records';
import type { Goal, GoalLink } from './goals';

/** Small records for the goal map's tests. */

export function goal(id: string, changes: Partial<Goal> = {}): Goal {
  return {
    id,
    title: `目标${id}`,
    goal_type: 'rollup',
    status: 'active',
    parent_id: null,
    progress: { ratio: 0, display: '0/0', achieved: false },
    child_count: 0,
    children_achieved: 0,
    note: null,
    color: null,
    ...changes,
  };
}

export function link(id: string, kind: string, entityId: string, changes: Partial<GoalLink> = {}): GoalLink {
  return { id, entity_kind: kind, entity_id: entityId, title: `${kind}${entityId}`, icon: '', missing: false, ...changes };
}

export function plan(id: string, changes: Partial<Plan> = {}): Plan {
  return {
    id,
    title: `计划${id}`,
    note: null,
    plan_date: '2026-03-10',
    sort_order: 0,
    done: false,
    in_progress: false,
    progress: null,
    mood: null,
    summary: null,
    color: null,
    importance: null,
    urgency: null,
    ...changes,
  };
}

export function wish(id: string, upgradedTo: string | null, title = `愿望${id}`): Wish {
  return { id, title, note: null, color: null, upgraded_to: upgradedTo };
}
