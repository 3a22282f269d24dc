import { TEXT_LIMITS, type Countdown, type Habit, type Note } from '../core/api';
import { placeUnderAnchor } from '../core/ui/popupPlacement';
import { addDays, numText, textLimitProblem, type TextLimit } from '../core/utils';
import { idText, type Goal, type GoalBody, type GoalDirection, type GoalLink, type GoalType } from './goals';

/** The goal form's fields, validation and bodies, and the links editor's candidates. */

export interface GoalFormValues {
  goalType: string;
  title: string;
  note: string;
  unit: string;
  /** The number field's text. */
  targetValue: string;
  deadline: string;
  deadlineIsLunar: boolean;
  startDate: string;
  direction: GoalDirection;
  /** Empty for the default colour. */
  color: string;
  /** Empty for a root goal. */
  parentId: string;
}

export const TITLE_MAX = TEXT_LIMITS.goals.title;
export const NOTE_MAX = TEXT_LIMITS.goals.note;
export const UNIT_MAX = TEXT_LIMITS.goals.unit;
export const DATE_RANGE_DAYS = 3650;
/** The largest target the service keeps. */
export const TARGET_MAX = 1e12;
const TARGET_MAX_TEXT = '1 万亿';

export const COMMON_UNITS = ['km', 'min', 'page', '本', 'kg', '斤', 'yuan', '次', '天'] as const;

export const DIRECTION_CHOICES: readonly { value: GoalDirection; label: string; hint: string }[] = [
  { value: 'up', label: '越大越好', hint: '如存款、阅读量' },
  { value: 'down', label: '越小越好', hint: '如体重、体脂率' },
];

export function newGoalValues(today: string, presetParent: Goal | null): GoalFormValues {
  return {
    goalType: 'rollup',
    title: '',
    note: '',
    unit: '',
    targetValue: '',
    deadline: addDays(today, 30),
    deadlineIsLunar: false,
    startDate: today,
    direction: 'up',
    color: '',
    parentId: presetParent ? idText(presetParent.id) : '',
  };
}

export function goalValues(goal: Goal): GoalFormValues {
  const target = Number(goal.target_value);
  return {
    goalType: goal.goal_type,
    title: goal.title,
    note: goal.note ?? '',
    unit: goal.unit ?? '',
    targetValue: goal.target_value !== null && goal.target_value !== undefined && target !== 0 ? numText(target) : '',
    deadline: goal.deadline ?? '',
    deadlineIsLunar: goal.deadline_is_lunar === true,
    startDate: goal.start_date ?? '',
    direction: goal.direction ?? 'up',
    color: goal.color ?? '',
    parentId: idText(goal.parent_id),
  };
}

/** Goals that may become the parent: all when creating; else all but the goal and everything below it. */
export function eligibleParents(allGoals: readonly Goal[], editing: Goal | null): Goal[] {
  if (!editing) return [...allGoals];
  const excluded = new Set([idText(editing.id)]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const goal of allGoals) {
      const id = idText(goal.id);
      if (!excluded.has(id) && excluded.has(idText(goal.parent_id))) {
        excluded.add(id);
        grew = true;
      }
    }
  }
  return allGoals.filter((goal) => !excluded.has(idText(goal.id)));
}

const isGoalType = (value: string): value is GoalType =>
  value === 'cumulative' || value === 'milestone' || value === 'metric' || value === 'rollup';

/** Whether the form has a target with its unit. */
export const hasTarget = (goalType: string): boolean => goalType === 'cumulative' || goalType === 'metric';

/** The text fields keep whatever is typed or pasted, so a paste over the limit loses nothing: their limits. */
export const goalTextLimits = (values: GoalFormValues): TextLimit[] => [
  { label: '名称', text: values.title, max: TITLE_MAX },
  { label: '备注', text: values.note, max: NOTE_MAX },
  // The unit is sent only for the forms that show it.
  ...(hasTarget(values.goalType) ? [{ label: '目标单位', text: values.unit, max: UNIT_MAX }] : []),
];

/** Which text is too long and by how much, or the empty text. */
const lengthProblem = (values: GoalFormValues): string => textLimitProblem(goalTextLimits(values));

/** The first failing rule's text, or the empty text when the form may be sent. */
export function validateGoalForm(values: GoalFormValues): string {
  if (!values.title.trim()) return '给目标起个名字吧';
  const tooLong = lengthProblem(values);
  if (tooLong) return tooLong;
  switch (values.goalType) {
    case 'milestone':
      return values.deadline ? '' : '选一个目标日';
    case 'cumulative':
    case 'metric': {
      if (!values.unit.trim()) return '填一个单位（如 km、min、kg）';
      const target = Number(values.targetValue || 0);
      if (!(Number.isFinite(target) && target > 0)) return '目标值要大于 0';
      return target > TARGET_MAX ? `目标值最大为 ${TARGET_MAX_TEXT}` : '';
    }
    case 'rollup':
      return '';
    default:
      return '先选一种目标形态';
  }
}

/** The body of POST /goals and PATCH /goals/{id}; only the chosen type's fields. Call after validation. */
export function goalBody(values: GoalFormValues): GoalBody {
  const goalType = isGoalType(values.goalType) ? values.goalType : 'rollup';
  const body: GoalBody = {
    title: values.title.trim(),
    note: values.note.trim() || null,
    goal_type: goalType,
    color: values.color || null,
    parent_id: values.parentId || null,
  };
  if (goalType === 'cumulative') {
    return { ...body, unit: values.unit.trim(), target_value: Number(values.targetValue), start_date: values.startDate || null };
  }
  if (goalType === 'milestone') return { ...body, deadline: values.deadline, deadline_is_lunar: values.deadlineIsLunar };
  if (goalType === 'metric') {
    return { ...body, unit: values.unit.trim(), target_value: Number(values.targetValue), direction: values.direction };
  }
  return body;
}

// ------------------------------------------------------------------ link candidates

export type CandidateKind = 'habit' | 'countdown' | 'note';

export interface LinkCandidate {
  kind: CandidateKind;
  id: string;
  title: string;
  icon: string;
  desc: string;
  /** Habits only: the schedule's unit. */
  unit?: string | null;
}

export const NOTE_TITLE_CHARS = 20;

export const habitCandidate = (habit: Habit): LinkCandidate => ({
  kind: 'habit',
  id: idText(habit.id),
  title: habit.name,
  icon: habit.icon || '🌱',
  desc: habit.schedule?.unit ? `单位 ${habit.schedule.unit}` : '无单位',
  unit: habit.schedule?.unit ?? null,
});

export const countdownCandidate = (countdown: Countdown): LinkCandidate => ({
  kind: 'countdown',
  id: idText(countdown.id),
  title: countdown.title,
  icon: countdown.icon || '⏳',
  desc: countdown.next_date ? `下次 ${countdown.next_date}` : '',
});

export const noteCandidate = (note: Note): LinkCandidate => ({
  kind: 'note',
  id: idText(note.id),
  title: note.title || Array.from(note.content ?? '').slice(0, NOTE_TITLE_CHARS).join(''),
  icon: '📔',
  desc: note.note_date,
});

/** Units match when equal after trimming, ignoring letter case; an empty unit never matches. */
export function unitsMatch(a: string | null | undefined, b: string | null | undefined): boolean {
  const left = (a ?? '').trim().toLowerCase();
  const right = (b ?? '').trim().toLowerCase();
  return left !== '' && left === right;
}

/** Candidates the goal may still take: not linked yet, and for a cumulative goal's habits, of its unit. */
export function offeredCandidates(candidates: readonly LinkCandidate[], goal: Goal, links: readonly GoalLink[]): LinkCandidate[] {
  const linked = new Set(links.map((link) => `${link.entity_kind}:${idText(link.entity_id)}`));
  return candidates.filter(
    (candidate) =>
      !linked.has(`${candidate.kind}:${candidate.id}`) &&
      !(candidate.kind === 'habit' && goal.goal_type === 'cumulative' && !unitsMatch(candidate.unit, goal.unit)),
  );
}

export const linkRole = (kind: CandidateKind, goal: Goal) =>
  kind === 'habit' && goal.goal_type === 'cumulative' ? 'contributes' : 'related';

export const addableKinds = (goal: Goal): CandidateKind[] =>
  goal.goal_type === 'cumulative' ? ['habit'] : ['habit', 'countdown', 'note'];

// ------------------------------------------------------------------- unit list place

/** The unit list under its field (above it when it fits only there), at least 160 px wide. */
export const placeUnitList = placeUnderAnchor(160);
