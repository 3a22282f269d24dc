import type { AriaLabelConfig } from '@xyflow/react';
import { goalStatusLabel, linkKindLabel } from './goals';
import type { GraphEdge, GraphNode, GraphNodeKind, PlanNodeData } from './graph';

/** What the map's cards and edges say: drawn on the card, and to assistive technology. */

export const PLAN_STATE = {
  done: { label: '已完成', dot: 'muted' },
  overdue: { label: '逾期', dot: 'danger' },
  today: { label: '今天', dot: 'primary' },
  future: { label: '计划', dot: 'muted' },
} as const;

export type PlanState = keyof typeof PLAN_STATE;

export function planState(data: PlanNodeData): PlanState {
  const state = data.done === true ? 'done' : data.planWhen;
  return state in PLAN_STATE ? state : 'future';
}

/** What a card is, said after its name (React Flow would say "node"). */
const CARD_ROLE: Readonly<Record<GraphNodeKind, string>> = {
  goal: '目标',
  plan: '计划',
  chip: '关联事项',
  wish: '愿望',
};

/** A card's name: what it shows, in the order it shows it. */
export function cardName(node: GraphNode): string {
  const { data } = node;
  switch (data.kind) {
    case 'goal': {
      const parts = [data.title, `进度 ${data.progressText || `${data.pct}%`}`, goalStatusLabel(data.status)];
      if (data.linksUnknown) parts.push('关联未加载');
      return parts.join('，');
    }
    case 'plan':
      return [data.title, PLAN_STATE[planState(data)].label, data.planDate].filter(Boolean).join('，');
    case 'chip':
      return `${data.title}，${linkKindLabel(data.linkKind || 'habit')}`;
    default:
      return data.title;
  }
}

/** An edge's name: its two ends by their titles, and what it stands for. */
export function edgeName(edge: GraphEdge, titleOf: (id: string) => string): string {
  const kind = edge.data.kind === 'sub' ? '目标拆解' : '执行喂养';
  return `「${titleOf(edge.source)}」到「${titleOf(edge.target)}」，${kind}`;
}

/** The names React Flow hands to the graph: each card by what it shows, each edge by its ends. */
export function namedGraph<E extends GraphEdge>(nodes: readonly GraphNode[], edges: readonly E[]) {
  const titles = new Map(nodes.map((node) => [node.id, node.data.title]));
  const titleOf = (id: string) => titles.get(id) ?? '';
  return {
    nodes: nodes.map((node) => ({
      ...node,
      ariaLabel: cardName(node),
      domAttributes: { 'aria-roledescription': CARD_ROLE[node.type] },
    })),
    edges: edges.map((edge) => ({ ...edge, ariaLabel: edgeName(edge, titleOf) })),
  };
}

const MOVE_DIRECTION: Readonly<Record<string, string>> = { up: '上', down: '下', left: '左', right: '右' };

/** React Flow's own texts (its controls, its descriptions of cards and edges), in Chinese. */
export const MAP_ARIA_LABELS: Partial<AriaLabelConfig> = {
  'node.a11yDescription.default': '按回车或空格选中卡片，选中后方向键移动它；Shift+F10 打开卡片的操作菜单，Esc 取消选中。',
  'node.a11yDescription.keyboardDisabled': '按回车或空格选中卡片；Shift+F10 打开卡片的操作菜单，Esc 取消选中。',
  'node.a11yDescription.ariaLiveMessage': ({ direction, x, y }) =>
    `已把选中的卡片向${MOVE_DIRECTION[direction] ?? direction}移动，新位置 x ${x}，y ${y}`,
  'edge.a11yDescription.default': '按回车或空格选中连线，Esc 取消。',
  'controls.ariaLabel': '缩放控制',
  'controls.zoomIn.ariaLabel': '放大',
  'controls.zoomOut.ariaLabel': '缩小',
  'controls.fitView.ariaLabel': '适应视图',
  'controls.interactive.ariaLabel': '锁定或解锁画布',
  'minimap.ariaLabel': '缩略图',
  'handle.ariaLabel': '连接点',
};
