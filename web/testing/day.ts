import type { TodayHabitItem, TodayView } from '../core/api';
import { makePlan } from './plans';

/** A habit item for tests: a plain daily habit, required today and still open. */
export const makeItem = (id: number, over: Partial<TodayHabitItem> = {}): TodayHabitItem => ({
  habit: { id, name: `习惯${id}`, icon: '📖', streak: { current_streak: 2 } },
  done_today: false,
  required_today: true,
  unit: null,
  target_count: 1,
  current_value: null,
  mood: null,
  note: null,
  ...over,
});

/** A day view for tests whose counters follow its items and plans. */
export function makeView(over: Partial<TodayView> = {}): TodayView {
  const items = over.items ?? [makeItem(1), makeItem(2, { done_today: true, current_value: 1, mood: 4, note: '读完一章' })];
  const plans = over.plans ?? [makePlan({ id: 'p1', plan_date: '2026-03-14' }), makePlan({ id: 'p2', title: '买菜', plan_date: '2026-03-14', done: true })];
  return {
    today: '2026-03-14',
    items,
    done_count: items.filter((item) => item.required_today && item.done_today).length,
    required_count: items.filter((item) => item.required_today).length,
    plans,
    plans_done_count: plans.filter((plan) => plan.done).length,
    plans_total_count: plans.length,
    overdue_plans: [],
    notes: [],
    notes_today_count: 0,
    focus_today_minutes: 0,
    focus_today_count: 0,
    focus_today_completed: 0,
    ...over,
  };
}
