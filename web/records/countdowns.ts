import { optionalText } from './forms';
import type { Countdown, CountdownBody, RemindDays } from '../core/api';

export const COUNTDOWN_ICONS = ['⏳', '🎂', '🎓', '💍', '✈️', '🏁', '🎯', '📅'];

export const REMIND_OPTIONS: readonly { value: RemindDays; label: string }[] = [
  { value: 0, label: '当天' },
  { value: 7, label: '提前 7 天' },
  { value: 30, label: '提前 30 天' },
  { value: 3650, label: '始终' },
];
export const DEFAULT_REMIND_DAYS: RemindDays = 7;
/** Days from today to the latest target day, and, without yearly repetition, to the earliest. */
export const COUNTDOWN_SPAN_DAYS = 3650;
const ALWAYS_DAYS = 3650;

export interface CountdownForm {
  title: string;
  note: string;
  /** Empty = none chosen. */
  targetDate: string;
  repeatYearly: boolean;
  lunar: boolean;
  remindDays: number;
  icon: string;
  /** Empty = the default look. */
  color: string;
}

export const COUNTDOWN_DEFAULTS: CountdownForm = {
  title: '',
  note: '',
  targetDate: '',
  repeatYearly: false,
  lunar: false,
  remindDays: DEFAULT_REMIND_DAYS,
  icon: COUNTDOWN_ICONS[0],
  color: '',
};

export function remindLabel(days: number): string {
  if (days <= 0) return '仅当天';
  if (days >= ALWAYS_DAYS) return '始终';
  return `提前 ${days} 天`;
}

export function remindHintText(days: number): string {
  if (days <= 0) return '目标日当天才显示在今日页';
  if (days >= ALWAYS_DAYS) return '始终显示在今日页';
  return `还剩 ${days} 天以内时显示在今日页`;
}

/** The earliest target day of a yearly countdown; an existing earlier day stays choosable. */
export function yearlyMinDate(lunar: boolean, targetDate: string): string {
  const earliest = lunar ? '1900-01-31' : '1900-01-01';
  return targetDate && targetDate < earliest ? targetDate : earliest;
}

export function daysLeftSuffix(days: number): string {
  if (days === 0) return '就是今天';
  return days > 0 ? '天后' : '天前';
}

export function countdownFormFromCountdown(countdown: Countdown): CountdownForm {
  return {
    title: countdown.title,
    note: countdown.note ?? '',
    targetDate: countdown.target_date,
    repeatYearly: Boolean(countdown.repeat_yearly),
    lunar: Boolean(countdown.lunar),
    remindDays: countdown.remind_days ?? DEFAULT_REMIND_DAYS,
    icon: countdown.icon || COUNTDOWN_ICONS[0],
    color: countdown.color ?? '',
  };
}

/** The form's first problem, or null. */
export function countdownFormError(form: CountdownForm): string | null {
  if (form.title.trim() === '') return '给倒计时起个标题';
  if (form.targetDate === '') return '选一个目标日';
  return null;
}

export function countdownBody(form: CountdownForm): CountdownBody {
  return {
    title: form.title.trim(),
    icon: form.icon,
    color: form.color || null,
    note: optionalText(form.note),
    target_date: form.targetDate,
    repeat_yearly: form.repeatYearly,
    lunar: form.repeatYearly && form.lunar,
    remind_days: form.remindDays as RemindDays,
  };
}
