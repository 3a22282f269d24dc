import type { CheckInResult, Plan, RecordId, Streak, TodayHabitItem, TodayView } from '../core/api';

/*
 * The home page's reading of the day view: its rates, and how the answers of
 * the page's own changes are merged into it instead of loading it again.
 */

/** A share as a whole percentage; a zero total counts as one. */
export const percent = (part: number, total: number) => Math.round((part / Math.max(1, total)) * 100);

export const habitRate = (view: TodayView) => percent(view.done_count, view.required_count);
export const planRate = (view: TodayView) => percent(view.plans_done_count, view.plans_total_count);

/** A recorded amount: nothing is "0", a number in its shortest form (2.50 -> 2.5), anything else as it is. */
export function valueText(value: unknown): string {
  if (value === null || value === undefined || value === '') return '0';
  const n = Number(value);
  return Number.isFinite(n) ? String(n) : String(value);
}

/** The value a check-in posts: the daily target of a counted habit, else 1. */
export const checkInValue = (item: TodayHabitItem) => (item.unit ? item.target_count : 1);

/** The items not done today, those required today first, otherwise in the view's order. */
export function openItems(items: TodayHabitItem[]): TodayHabitItem[] {
  const open = items.filter((item) => !item.done_today);
  return [...open.filter((item) => item.required_today), ...open.filter((item) => !item.required_today)];
}

/** The plan replaced by the copy with its id; the plan counters follow the day's plans. */
export function mergePlan(view: TodayView | null, plan: Plan): TodayView | null {
  if (!view) return null;
  const plans = view.plans.map((current) => (current.id === plan.id ? plan : current));
  return {
    ...view,
    plans,
    plans_done_count: plans.filter((current) => current.done).length,
    plans_total_count: plans.length,
  };
}

type ItemChange = (item: TodayHabitItem) => { item: TodayHabitItem; doneDelta: number };

function changeItem(view: TodayView, habitId: RecordId, change: ItemChange): TodayView {
  let doneDelta = 0;
  const items = view.items.map((item) => {
    if (item.habit.id !== habitId) return item;
    const changed = change(item);
    doneDelta += changed.doneDelta;
    return changed.item;
  });
  return { ...view, items, done_count: Math.max(0, view.done_count + doneDelta) };
}

const withStreak = (item: TodayHabitItem, streak: Streak) => ({ ...item.habit, streak });

/** Today's check-in as the service answered it: the item follows the answer, the done count its target. */
export function mergeCheckIn(view: TodayView | null, habitId: RecordId, answer: CheckInResult): TodayView | null {
  if (!view) return null;
  const { check_in: checkIn, streak } = answer;
  const met = checkIn.target_met;
  return changeItem(view, habitId, (item) => {
    let doneDelta = 0;
    if (item.required_today && !item.done_today && met) doneDelta = 1;
    if (item.required_today && item.done_today && !met) doneDelta = -1;
    return {
      doneDelta,
      item: {
        ...item,
        habit: withStreak(item, streak),
        done_today: met,
        current_value: checkIn.value,
        mood: checkIn.mood,
        note: checkIn.note,
      },
    };
  });
}

/** Today's check-in taken back: the item is open and empty again with the answer's streak. */
export function mergeCheckInUndo(view: TodayView | null, habitId: RecordId, answer: { streak: Streak }): TodayView | null {
  if (!view) return null;
  return changeItem(view, habitId, (item) => ({
    doneDelta: item.done_today && item.required_today ? -1 : 0,
    item: { ...item, habit: withStreak(item, answer.streak), done_today: false, current_value: 0, mood: null, note: null },
  }));
}

/** Nothing to show yet: no habit asked, no plan, no note and no focus session today. */
export function isEmptyDay(view: TodayView, focusCount: number): boolean {
  return view.required_count === 0 && view.plans_total_count === 0 && view.notes_today_count === 0 && focusCount === 0;
}
