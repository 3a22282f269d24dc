import type { RecordId } from '../core/api';

/**
 * The goal service's records, the words and icons the front end shows for them,
 * and the one rule that turns a goal's progress into a whole percentage.
 */

export type GoalType = 'cumulative' | 'milestone' | 'metric' | 'rollup';
export type GoalStatus = 'active' | 'achieved' | 'expired';
export type GoalDirection = 'up' | 'down';
export type LinkKind = 'habit' | 'plan' | 'note' | 'countdown' | 'focus';

export interface GoalProgress {
  /** 0 to 1. */
  ratio: number;
  /** Shown exactly as sent. */
  display: string;
  achieved: boolean;
}

export interface GoalLink {
  id: RecordId;
  entity_kind: LinkKind | string;
  entity_id: RecordId;
  /** May be empty. */
  title: string;
  /** An emoji; may be empty. */
  icon: string;
  /** The linked record no longer exists. */
  missing: boolean;
  /** Plans: the plan is done. */
  entity_done?: boolean;
  /** Plans: the plan's day. */
  entity_date?: string | null;
}

/** Fields that do not belong to the goal's type may be absent or null. */
export interface Goal {
  id: RecordId;
  title: string;
  goal_type: GoalType | string;
  status: GoalStatus | string;
  parent_id: RecordId | null;
  progress: GoalProgress;
  child_count: number;
  children_achieved: number;
  note: string | null;
  color: string | null;
  unit?: string | null;
  target_value?: number | null;
  start_date?: string | null;
  deadline?: string | null;
  deadline_is_lunar?: boolean | null;
  direction?: GoalDirection | null;
  /** Only in the answer of GET /goals/{id}. */
  links?: GoalLink[];
}

/** POST /goals and PATCH /goals/{id}. */
export interface GoalBody {
  title: string;
  note: string | null;
  goal_type: GoalType;
  color: string | null;
  parent_id: RecordId | null;
  unit?: string;
  target_value?: number;
  start_date?: string | null;
  deadline?: string;
  deadline_is_lunar?: boolean;
  direction?: GoalDirection;
}

export interface GoalTypeMeta {
  value: GoalType;
  label: string;
  icon: string;
  hint: string;
}

export const GOAL_TYPES: readonly GoalTypeMeta[] = [
  { value: 'cumulative', label: '累计量', icon: '📈', hint: '由同单位的习惯打卡累计出来' },
  { value: 'milestone', label: '里程碑', icon: '🏁', hint: '定一个日子，到那天就是达成' },
  { value: 'metric', label: '状态型', icon: '📉', hint: '手动记录指标（体重、存款），看它趋近目标' },
  { value: 'rollup', label: '汇总型', icon: '🌳', hint: '由子目标的达成点亮进度' },
];

const FALLBACK_TYPE: GoalTypeMeta = { value: 'milestone', label: '目标', icon: '🎯', hint: '' };

export function goalTypeMeta(goalType: unknown): GoalTypeMeta {
  return GOAL_TYPES.find((meta) => meta.value === goalType) ?? FALLBACK_TYPE;
}

export const GOAL_STATUS_LABEL: Readonly<Record<GoalStatus, string>> = {
  active: '进行中',
  achieved: '已达成',
  expired: '已到期',
};

/** The label of each link kind; other kinds have none. */
export const LINK_KIND_LABEL: Readonly<Record<LinkKind, string>> = {
  habit: '习惯',
  plan: '计划',
  note: '笔记',
  countdown: '倒计时',
  focus: '专注',
};

export function linkKindLabel(kind: unknown): string {
  return typeof kind === 'string' && Object.hasOwn(LINK_KIND_LABEL, kind) ? LINK_KIND_LABEL[kind as LinkKind] : '';
}

export function goalStatusLabel(status: unknown): string {
  return typeof status === 'string' && Object.hasOwn(GOAL_STATUS_LABEL, status)
    ? GOAL_STATUS_LABEL[status as GoalStatus]
    : '';
}

/** A progress ratio as a whole percentage, 0 to 100 (halves go up). */
export function progressPercent(ratio: unknown): number {
  const value = Number(ratio);
  if (!Number.isFinite(value) || value <= 0) return 0;
  if (value >= 1) return 100;
  return Math.floor(value * 100 + 0.5);
}

export type PlanWhen = 'overdue' | 'today' | 'future';

/** Where a plan's day stands against the service's today; days compare as texts. */
export function planWhen(planDate: string | null | undefined, today: string | null | undefined): PlanWhen {
  if (!planDate || !today) return 'future';
  if (planDate < today) return 'overdue';
  return planDate === today ? 'today' : 'future';
}

/** Record ids compare as texts (node ids carry them as texts). */
export const idText = (id: RecordId | null | undefined): string => (id === null || id === undefined ? '' : String(id));
