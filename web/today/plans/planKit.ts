import { TEXT_LIMITS } from '../../core/api';
import { COLOR_PALETTE, type ChipOption } from '../../core/ui';

export function randomPlanColor(): string {
  return COLOR_PALETTE[Math.floor(Math.random() * COLOR_PALETTE.length)];
}

/** Importance and urgency choices; the empty text stands for "not set". */
export const GRADE_OPTIONS: ChipOption[] = [
  { value: '', label: '不设' },
  { value: '1', label: '低' },
  { value: '2', label: '中' },
  { value: '3', label: '高' },
];

/** A plan's day may lie at most this many days ahead of, or back from, today. */
export const PLAN_DATE_MAX_AHEAD = 365;
export const PLAN_DATE_MAX_BACK = 3650;
export const PLAN_TITLE_MAX = TEXT_LIMITS.plans.title;
export const PLAN_NOTE_MAX = TEXT_LIMITS.plans.note;
/** Most characters of the summary field, and most code points sent. */
export const PLAN_TEXT_MAX = TEXT_LIMITS.plans.summary;
/** Most characters of the progress field, and most code points sent. */
export const PLAN_PROGRESS_MAX = TEXT_LIMITS.plans.progress;

/** Texts of the completion sheet for an open plan. */
export const PLAN_COMPLETE_TEXTS = {
  title: '完成这条计划？',
  moodLabel: '此刻的心情',
  summaryLabel: '写一句总结（选填）',
  summaryPlaceholder: '今天的这一步，感觉如何？',
  confirm: '完成',
  cancel: '再想想',
  start: '在做了',
  inProgress: '进行中',
  progressLabel: '当前进展',
  progressPlaceholder: '记两笔进展…（选填）',
  save: '保存',
  stop: '结束进行中',
  startedToast: '已标记为进行中',
  stoppedToast: '已结束进行中',
  progressPrefix: '进展 · ',
} as const;

/** Texts of the completion sheet for a done plan. */
export const PLAN_DONE_TEXTS = {
  title: '这条计划已完成',
  confirm: '保存',
  cancel: '再想想',
  undo: '取消完成',
  undoTitle: '取消完成这条计划？',
  undoContent: '心情与总结会保留，重新勾选时可以继续用。',
  undoConfirm: '仍要取消',
  undoCancel: '再想想',
} as const;

/** The first n code points of a text (surrogate pairs stay whole). */
export function cutCodePoints(text: string, n: number): string {
  const points = Array.from(text);
  return points.length <= n ? text : points.slice(0, n).join('');
}

export const codePointCount = (text: string): number => Array.from(text).length;

/** A typed text as sent: trimmed, cut to `max` code points, null when blank. */
export function optionalText(text: string, max: number): string | null {
  const trimmed = text.trim();
  return trimmed ? cutCodePoints(trimmed, max) : null;
}

export function normalizeProgress(text: string): string | null {
  return optionalText(text, PLAN_PROGRESS_MAX);
}
