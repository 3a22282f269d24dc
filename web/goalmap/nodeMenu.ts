import type { Plan } from '../core/api';
import { idText, linkKindLabel, type Goal, type GoalLink } from './goals';
import { PLAN_NODE_PREFIX } from './graph';

/** The card action menu's targets, items and place. */

/** The cards that open the card action menu. */
export type MenuNodeKind = 'goal' | 'plan';

export type MenuTarget =
  | { kind: 'goal'; goal: Goal }
  | { kind: 'plan'; planId: string; title: string; plan?: Plan }
  | { kind: 'link'; goalId: string; link: GoalLink };

export interface MenuItem {
  key: string;
  label: string;
  danger: boolean;
  onSelect: () => void;
}

export interface MenuActions {
  editGoal: (goal: Goal) => void;
  splitGoal: (goal: Goal) => void;
  createPlan: (goal: Goal) => void;
  unparent: (goal: Goal) => void;
  editPlan: (planId: string, plan?: Plan) => void;
  unlink: (goalId: string, link: GoalLink) => void;
}

export function menuItems(target: MenuTarget, actions: MenuActions): MenuItem[] {
  const item = (key: string, label: string, onSelect: () => void, danger = false): MenuItem => ({ key, label, danger, onSelect });
  if (target.kind === 'goal') {
    const { goal } = target;
    const items = [
      item('detail', '查看详情', () => actions.editGoal(goal)),
      item('split', '目标拆分', () => actions.splitGoal(goal)),
      item('create-plan', '创建计划', () => actions.createPlan(goal)),
    ];
    if (idText(goal.parent_id)) items.push(item('unparent', '取消拆解', () => actions.unparent(goal), true));
    return items;
  }
  if (target.kind === 'plan') return [item('detail', '查看详情', () => actions.editPlan(target.planId, target.plan))];
  const items: MenuItem[] = [];
  if (target.link.entity_kind === 'plan') {
    items.push(item('detail', '查看详情', () => actions.editPlan(idText(target.link.entity_id))));
  }
  items.push(item('unlink', '解除关联', () => actions.unlink(target.goalId, target.link), true));
  return items;
}

export function menuHeading(target: MenuTarget): { title: string; kindLabel: string } {
  if (target.kind === 'goal') return { title: target.goal.title, kindLabel: '目标' };
  if (target.kind === 'plan') return { title: target.title, kindLabel: '计划' };
  return { title: target.link.title || '未命名', kindLabel: linkKindLabel(target.link.entity_kind) };
}

/** The target of a card's menu on the map; none when the card's record is no longer there. */
export function mapMenuTarget(
  nodeId: string,
  kind: 'goal' | 'plan',
  goals: readonly Goal[],
  openPlans: readonly Plan[],
  linksByGoal: ReadonlyMap<string, readonly GoalLink[]>,
): MenuTarget | null {
  if (kind === 'goal') {
    const goal = goals.find((item) => idText(item.id) === nodeId);
    return goal ? { kind: 'goal', goal } : null;
  }
  if (!nodeId.startsWith(PLAN_NODE_PREFIX)) return null;
  const planId = nodeId.slice(PLAN_NODE_PREFIX.length);
  const plan = openPlans.find((item) => idText(item.id) === planId);
  if (plan) return { kind: 'plan', planId, title: plan.title, plan };
  let title = '';
  for (const links of linksByGoal.values()) {
    const named = links.find((link) => link.entity_kind === 'plan' && idText(link.entity_id) === planId && link.title);
    if (named) {
      title = named.title;
      break;
    }
  }
  return { kind: 'plan', planId, title: title || '计划' };
}

const EDGE = 8;
const MENU_WIDTH = 176;
const ITEM_HEIGHT = 38;
const MENU_PADDING = 12;

/** The menu at the pointer, kept 8 pixels inside the window. */
export function menuPlace(x: number, y: number, itemCount: number, viewport: { width: number; height: number }) {
  return {
    left: Math.min(Math.max(EDGE, x), Math.max(EDGE, viewport.width - MENU_WIDTH - EDGE)),
    top: Math.min(Math.max(EDGE, y), Math.max(EDGE, viewport.height - (itemCount * ITEM_HEIGHT + MENU_PADDING) - EDGE)),
  };
}
