import { makePlan } from './plans';
import type { Plan, Wish } from '../core/api';
import type { Goal, GoalLink } from '../goalmap/goals';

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
  return makePlan({ id, title: `计划${id}`, plan_date: '2026-03-10', ...changes });
}

export function wish(id: string, upgradedTo: string | null, title = `愿望${id}`): Wish {
  return { id, title, note: null, color: null, upgraded_to: upgradedTo };
}
