import type { Plan, Wish } from '../core/api';
import { goalTypeMeta, idText, planWhen, progressPercent, type Goal, type GoalLink, type PlanWhen } from './goals';

/**
 * The goal map's graph: goals with their wishes, linked records and the open
 * plans, as nodes and edges. Node and edge order is the input order of the
 * layouts and part of the layout signature, so it is kept exactly.
 */

export type GraphNodeKind = 'goal' | 'chip' | 'wish' | 'plan';

export interface GoalNodeData {
  kind: 'goal';
  title: string;
  icon: string;
  progressText: string;
  pct: number;
  status: string;
  /** The goal's links could not be loaded: the card says so instead of looking unlinked. */
  linksUnknown?: boolean;
  [key: string]: unknown;
}

export interface WishNodeData {
  kind: 'wish';
  title: string;
  [key: string]: unknown;
}

export interface PlanNodeData {
  kind: 'plan';
  title: string;
  linkKind: 'plan';
  planDate?: string;
  planWhen: PlanWhen;
  /** Linked plans only. */
  done?: boolean;
  [key: string]: unknown;
}

export interface ChipNodeData {
  kind: 'chip';
  title: string;
  linkKind: string;
  [key: string]: unknown;
}

export type GraphNodeData = GoalNodeData | WishNodeData | PlanNodeData | ChipNodeData;

export interface GraphNode {
  id: string;
  type: GraphNodeKind;
  position: { x: number; y: number };
  data: GraphNodeData;
}

export type GraphEdgeData =
  | { kind: 'wish'; [key: string]: unknown }
  | { kind: 'exec'; goalId: string; linkId: string; [key: string]: unknown }
  | { kind: 'sub'; childId: string; [key: string]: unknown };

export interface GraphEdge {
  id: string;
  source: string;
  target: string;
  data: GraphEdgeData;
}

/** An edge as the goal map's page hands it to the canvas. */
export type MapEdge = GraphEdge & { type: 'flow'; className?: string; label?: string; ariaLabel?: string };

export interface GoalGraph {
  nodes: GraphNode[];
  edges: GraphEdge[];
}

export const PLAN_NODE_PREFIX = 'plan:';
export const WISH_NODE_PREFIX = 'wish:';
export const CHIP_MARK = '/chip:';

export const planNodeId = (planId: unknown) => PLAN_NODE_PREFIX + idText(planId as string);
export const edgeId = (source: string, target: string) => `e:${source}->${target}`;

const ORIGIN = () => ({ x: 0, y: 0 });

function edge(source: string, target: string, data: GraphEdgeData): GraphEdge {
  return { id: edgeId(source, target), source, target, data };
}

function goalNode(goal: Goal, linksUnknown: boolean): GraphNode {
  const node: GraphNode = {
    id: idText(goal.id),
    type: 'goal',
    position: ORIGIN(),
    data: {
      kind: 'goal',
      title: goal.title,
      icon: goalTypeMeta(goal.goal_type).icon,
      progressText: goal.progress?.display ?? '',
      pct: progressPercent(goal.progress?.ratio),
      status: goal.status,
    },
  };
  if (linksUnknown) node.data.linksUnknown = true;
  return node;
}

function linkedPlanNode(link: GoalLink, today: string | undefined): GraphNode {
  const data: PlanNodeData = {
    kind: 'plan',
    title: link.title || '计划',
    linkKind: 'plan',
    planWhen: planWhen(link.entity_date, today),
    done: link.entity_done === true,
  };
  if (link.entity_date) data.planDate = link.entity_date;
  return { id: planNodeId(link.entity_id), type: 'plan', position: ORIGIN(), data };
}

function chipNode(goalId: string, link: GoalLink): GraphNode {
  return {
    id: `${goalId}${CHIP_MARK}${link.entity_kind}:${idText(link.entity_id)}`,
    type: 'chip',
    position: ORIGIN(),
    data: { kind: 'chip', title: link.title || '未命名', linkKind: link.entity_kind },
  };
}

function openPlanNode(plan: Plan, today: string | undefined): GraphNode {
  const data: PlanNodeData = { kind: 'plan', title: plan.title, linkKind: 'plan', planWhen: planWhen(plan.plan_date, today) };
  if (plan.plan_date) data.planDate = plan.plan_date;
  return { id: planNodeId(plan.id), type: 'plan', position: ORIGIN(), data };
}

const liveLinks = (links: readonly GoalLink[] | undefined) => (links ?? []).filter((link) => link.missing !== true);

/** The ids (as texts) of every plan that some goal links. */
export function linkedPlanIds(linksByGoal: ReadonlyMap<string, readonly GoalLink[]>): Set<string> {
  const ids = new Set<string>();
  for (const links of linksByGoal.values()) {
    for (const link of liveLinks(links)) if (link.entity_kind === 'plan') ids.add(idText(link.entity_id));
  }
  return ids;
}

export function buildGoalGraph(
  goals: readonly Goal[],
  linksByGoal: ReadonlyMap<string, readonly GoalLink[]>,
  wishes: readonly Wish[],
  openPlans: readonly Plan[] = [],
  today?: string,
  unknownLinks: ReadonlySet<string> = new Set(),
): GoalGraph {
  const wishTitles = new Map<string, string>();
  for (const wish of wishes) {
    if (wish.upgraded_to !== null && wish.upgraded_to !== undefined) wishTitles.set(idText(wish.upgraded_to), wish.title);
  }

  const nodes: GraphNode[] = [];
  const edges: GraphEdge[] = [];
  const present = new Set<string>();
  const addNode = (node: GraphNode) => {
    if (present.has(node.id)) return;
    present.add(node.id);
    nodes.push(node);
  };

  for (const goal of goals) {
    const goalId = idText(goal.id);
    addNode(goalNode(goal, unknownLinks.has(goalId)));
    const wishTitle = wishTitles.get(goalId);
    if (wishTitle !== undefined) {
      const wishId = WISH_NODE_PREFIX + goalId;
      addNode({ id: wishId, type: 'wish', position: ORIGIN(), data: { kind: 'wish', title: wishTitle } });
      edges.push(edge(wishId, goalId, { kind: 'wish' }));
    }
    for (const link of liveLinks(linksByGoal.get(goalId))) {
      const node = link.entity_kind === 'plan' ? linkedPlanNode(link, today) : chipNode(goalId, link);
      addNode(node);
      edges.push(edge(goalId, node.id, { kind: 'exec', goalId, linkId: idText(link.id) }));
    }
  }

  const listed = new Set(goals.map((goal) => idText(goal.id)));
  for (const goal of goals) {
    const parentId = idText(goal.parent_id);
    if (parentId && listed.has(parentId)) {
      const childId = idText(goal.id);
      edges.push(edge(parentId, childId, { kind: 'sub', childId }));
    }
  }

  const linked = linkedPlanIds(linksByGoal);
  for (const plan of openPlans) {
    if (!linked.has(idText(plan.id))) addNode(openPlanNode(plan, today));
  }
  return { nodes, edges };
}
