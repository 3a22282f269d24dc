import { describe, expect, it } from 'vitest';
import type { CheckInResult, TodayHabitItem } from '../core/api';
import { makePlan } from '../testing/plans';
import { makeItem, makeView } from '../testing/day';
import { habitRate, mergeCheckIn, mergeCheckInUndo, mergePlan, openItems, planRate, valueText } from './todayView';

const answer = (met: boolean, value = 1): CheckInResult => ({
  check_in: { value, mood: 5, note: '跑完了', target_met: met },
  streak: { current_streak: 9 },
});

describe('valueText', () => {
  it.each([
    [null, '0'],
    [undefined, '0'],
    ['', '0'],
    ['2.50', '2.5'],
    [3, '3'],
    [0.1 + 0.2, '0.30000000000000004'],
    ['abc', 'abc'],
  ])('%j -> %j', (value, text) => expect(valueText(value)).toBe(text));
});

describe('rates', () => {
  it.each([
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [3, 3, 100],
  ])('%i of %i is %i %%', (done, all, rate) => {
    const view = makeView({ done_count: done, required_count: all, plans_done_count: done, plans_total_count: all });
    expect(habitRate(view)).toBe(rate);
    expect(planRate(view)).toBe(rate);
  });
});

describe('mergeCheckIn', () => {
  const cases: [string, Partial<TodayHabitItem>, boolean, number][] = [
    ['an open required habit that meets its target', {}, true, +1],
    ['an open required habit below its target', {}, false, 0],
    ['a done required habit checked in again below target', { done_today: true }, false, -1],
    ['a done required habit checked in again', { done_today: true }, true, 0],
    ['an open habit not required today', { required_today: false }, true, 0],
    ['a done habit not required today below target', { required_today: false, done_today: true }, false, 0],
  ];
  it.each(cases)('%s', (_name, itemOver, met, delta) => {
    const item = makeItem(7, itemOver);
    const view = makeView({ items: [item, makeItem(8)], done_count: 1, required_count: 2 });
    const merged = mergeCheckIn(view, 7, answer(met, 3))!;
    expect(merged.done_count).toBe(1 + delta);
    expect(merged.items[0]).toMatchObject({ done_today: met, current_value: 3, mood: 5, note: '跑完了' });
    expect(merged.items[0].habit.streak).toEqual({ current_streak: 9 });
    expect(merged.items[1]).toBe(view.items[1]);
  });

  it('never lowers done_count below 0', () => {
    const view = makeView({ items: [makeItem(7, { done_today: true })], done_count: 0 });
    expect(mergeCheckIn(view, 7, answer(false))!.done_count).toBe(0);
  });

  it('answers null for no view', () => expect(mergeCheckIn(null, 7, answer(true))).toBeNull());
});

describe('mergeCheckInUndo', () => {
  it.each([
    ['done and required', { done_today: true }, 1],
    ['done, not required today', { done_today: true, required_today: false }, 2],
    ['open and required', {}, 2],
  ])('%s: done_count becomes %i', (_name, itemOver, count) => {
    const view = makeView({ items: [makeItem(7, { current_value: 2, mood: 3, note: 'x', ...itemOver })], done_count: 2 });
    const merged = mergeCheckInUndo(view, 7, { streak: { current_streak: 0 } })!;
    expect(merged.done_count).toBe(count);
    expect(merged.items[0]).toMatchObject({ done_today: false, current_value: 0, mood: null, note: null });
    expect(merged.items[0].habit.streak).toEqual({ current_streak: 0 });
  });

  it('never lowers done_count below 0', () => {
    const view = makeView({ items: [makeItem(7, { done_today: true })], done_count: 0 });
    expect(mergeCheckInUndo(view, 7, { streak: { current_streak: 0 } })!.done_count).toBe(0);
  });
});

describe('mergePlan', () => {
  it('replaces the plan and recounts, leaving the overdue plans alone', () => {
    const overdue = [makePlan({ id: 'old' })];
    const view = makeView({ overdue_plans: overdue, plans_done_count: 7, plans_total_count: 9 });
    const merged = mergePlan(view, { ...view.plans[0], done: true })!;
    expect(merged.plans[0].done).toBe(true);
    expect([merged.plans_done_count, merged.plans_total_count]).toEqual([2, 2]);
    expect(merged.overdue_plans).toBe(overdue);
    expect(mergePlan(null, view.plans[0])).toBeNull();
  });
});

it('lists open items required today first, otherwise in the view order', () => {
  const items = [makeItem(1, { required_today: false }), makeItem(2, { done_today: true }), makeItem(3), makeItem(4, { required_today: false }), makeItem(5)];
  expect(openItems(items).map((item) => item.habit.id)).toEqual([3, 5, 1, 4]);
});
