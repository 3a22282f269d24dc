import { HABIT_CATEGORY_KEYS, TEXT_LIMITS, type CheckInResult, type FrequencyType, type Habit, type HabitSchedule, type RecordId, type ScheduleFields, type TodayHabitItem } from '../core/api';
import { COLOR_PALETTE } from '../core/ui';

/** The icons a habit may take; the first is the default. */
export const HABIT_ICONS = ['🌱', '📖', '🏃', '💧', '🧘', '💰', '🔤', '🎸', '😴', '📒', '🎯', '🍅'];
export const DEFAULT_HABIT_ICON = HABIT_ICONS[0];
export const ALL_WEEKDAYS = [1, 2, 3, 4, 5, 6, 7];

/** The form's cadence; every field keeps its value while the frequency type changes. */
export interface HabitCadence {
  freq: FrequencyType;
  targetCount: number;
  /** The empty text = no unit. */
  unit: string;
  /** In the order they were picked. */
  daysOfWeek: number[];
  intervalDays: number;
}

export interface HabitForm {
  name: string;
  icon: string;
  color: string;
  /** The colour the form opened with. */
  colorBaseline: string;
  category: string;
  cadence: HabitCadence;
  paused: boolean;
}

export function defaultCadence(): HabitCadence {
  return { freq: 'daily', targetCount: 1, unit: '', daysOfWeek: [...ALL_WEEKDAYS], intervalDays: 2 };
}

/** A habit's schedule or a template's cadence fields as the form's cadence; null = the default. */
export function cadenceFromSchedule(schedule: Partial<ScheduleFields> | null | undefined): HabitCadence {
  if (!schedule) return defaultCadence();
  return {
    freq: schedule.frequency_type ?? 'daily',
    targetCount: schedule.target_count || 1,
    unit: schedule.unit ?? '',
    daysOfWeek: schedule.days_of_week?.length ? [...schedule.days_of_week] : [...ALL_WEEKDAYS],
    intervalDays: schedule.interval_days || 2,
  };
}

const sortedDays = (days: number[]) => [...days].sort((a, b) => a - b);

/** Whether the form's cadence asks the same as a schedule (picking order and spaces around the unit aside). */
export function sameCadence(cadence: HabitCadence, schedule: HabitSchedule | null | undefined): boolean {
  const other = cadenceFromSchedule(schedule);
  if (cadence.freq !== other.freq || cadence.targetCount !== other.targetCount) return false;
  if (cadence.unit.trim() !== other.unit.trim()) return false;
  if (cadence.freq === 'weekly') return sortedDays(cadence.daysOfWeek).join() === sortedDays(other.daysOfWeek).join();
  if (cadence.freq === 'interval') return cadence.intervalDays === other.intervalDays;
  return true;
}

/**
 * The schedule to send, effective from the service's day `today`, asked of
 * the service when saving: a form opened before the service's midnight and
 * saved after it must not date the change the day before. Without a known day
 * it is left out, and the service takes its own day: the device's day may be
 * another one (another zone, a wrong clock), and a day behind the service's
 * would judge yesterday by the new cadence.
 */
export function scheduleFromCadence(cadence: HabitCadence, today: string): HabitSchedule {
  const unit = cadence.unit.trim();
  return {
    frequency_type: cadence.freq,
    target_count: cadence.targetCount,
    unit: unit === '' ? null : unit,
    days_of_week: cadence.freq === 'weekly' ? sortedDays(cadence.daysOfWeek) : null,
    interval_days: cadence.freq === 'interval' ? cadence.intervalDays : null,
    ...(today ? { effective_from: today } : {}),
  };
}

export function habitFormFromHabit(habit: Habit | null): HabitForm {
  const color = habit?.color || COLOR_PALETTE[0];
  return {
    name: habit?.name ?? '',
    icon: habit?.icon || DEFAULT_HABIT_ICON,
    color,
    colorBaseline: color,
    category: habit?.category || 'custom',
    cadence: cadenceFromSchedule(habit?.schedule),
    paused: habit ? !habit.active : false,
  };
}

/** A template's category when it is one of the habit categories, else "custom". */
export const habitCategoryOf = (category: string): string =>
  (HABIT_CATEGORY_KEYS as readonly string[]).includes(category) ? category : 'custom';

/** A recorded amount: "0" for nothing, a finite number in its shortest form, else the value as text. */
export { valueText as amountText } from '../today/todayView';

/** A typed number for the form: its value, or 1 when it is 0 or not a number. */
export const typedCount = (text: string) => Number(text) || 1;

/** The first failed check of the form, or null. */
export function habitFormError(form: HabitForm): string | null {
  if (form.name.trim() === '') return '给这个习惯起个名字';
  if (form.cadence.freq === 'weekly' && form.cadence.daysOfWeek.length === 0) return '每周频率至少勾选一天';
  if (form.cadence.targetCount < 1) return '目标数量至少为 1';
  if (form.cadence.freq === 'interval' && form.cadence.intervalDays < 1) return '间隔天数至少为 1';
  return null;
}

/** The most characters of a habit's name the service takes. */
export const HABIT_NAME_MAX = TEXT_LIMITS.habits.name;
/** The most characters of a habit's unit the service takes. */
export const HABIT_UNIT_MAX = TEXT_LIMITS.habits.unit;

export type HabitUpdate = { name: string; icon: string; color?: string; active?: boolean };

/** What saving an existing habit sends: the basics' changes (or null) and whether the cadence changed. */
export function habitChanges(form: HabitForm, habit: Habit): { update: HabitUpdate | null; schedule: boolean } {
  const name = form.name.trim();
  const colorChanged = form.color !== form.colorBaseline;
  const pauseChanged = form.paused !== !habit.active;
  const basics = name !== habit.name || form.icon !== (habit.icon || DEFAULT_HABIT_ICON) || colorChanged || pauseChanged;
  const update: HabitUpdate = { name, icon: form.icon };
  if (colorChanged) update.color = form.color;
  if (pauseChanged) update.active = !form.paused;
  return { update: basics ? update : null, schedule: !sameCadence(form.cadence, habit.schedule) };
}

/** The basics an update changes on a habit, in the form's words: "名称、颜色". */
export function updatedBasicsText(update: HabitUpdate, habit: Habit): string {
  const parts = [
    update.name !== habit.name && '名称',
    update.icon !== (habit.icon || DEFAULT_HABIT_ICON) && '图标',
    update.color !== undefined && '颜色',
    update.active !== undefined && '暂停状态',
  ];
  return parts.filter(Boolean).join('、');
}

/** The form's line after the basics were saved and the new cadence was not. */
export const scheduleNotSavedText = (saved: string, message: string) =>
  `${saved}已保存；新频率没有保存：${message}。再点「保存」只重试频率`;

/** A weekday chip: a chosen day leaves, an unchosen one is appended. */
export const toggleWeekday = (days: number[], day: number) =>
  days.includes(day) ? days.filter((d) => d !== day) : [...days, day];

export type TodayItems = ReadonlyMap<RecordId, TodayHabitItem>;

/** Today's items after a check-in answer for one habit. */
export function withCheckIn(items: TodayItems, habitId: RecordId, answer: CheckInResult): TodayItems {
  const item = items.get(habitId);
  if (!item) return items;
  const { check_in: checkIn } = answer;
  const next = new Map(items);
  next.set(habitId, {
    ...item,
    done_today: checkIn.target_met,
    current_value: checkIn.value,
    mood: checkIn.mood,
    note: checkIn.note,
  });
  return next;
}

/** Today's items after today's check-in of one habit was taken back. */
export function withoutCheckIn(items: TodayItems, habitId: RecordId): TodayItems {
  const item = items.get(habitId);
  if (!item) return items;
  const next = new Map(items);
  next.set(habitId, { ...item, done_today: false, current_value: 0, mood: null, note: null });
  return next;
}
