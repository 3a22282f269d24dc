import { describe, expect, it } from 'vitest';
import { mergeWindows, planSections, readPlanQuery } from './plansList';
import { makePlan } from '../../testing/plans';

describe('plans list', () => {
  it.each([
    ['', 'all', 30],
    ['status=todo&days=7', 'todo', 7],
    ['status=done&days=365', 'done', 365],
    ['status=open&days=14', 'all', 30],
    ['days=abc', 'all', 30],
  ])('query %j reads status %s over %d days', (query, status, days) => {
    expect(readPlanQuery(new URLSearchParams(query))).toEqual({ status, days });
  });

  it('lists a plan returned by two windows once, in day and sort order', () => {
    const merged = mergeWindows([
      [makePlan({ id: 1, plan_date: '2024-03-02', sort_order: 1 }), makePlan({ id: 2, plan_date: '2024-03-02', sort_order: 0 })],
      [makePlan({ id: 1, plan_date: '2024-03-02', sort_order: 1, title: '新' }), makePlan({ id: 3, plan_date: '2024-01-09' })],
    ]);
    expect(merged.map((plan) => plan.id)).toEqual([3, 2, 1]);
    expect(merged[2].title).toBe('新');
  });

  it('splits plans into upcoming (ascending) and due (newest first), filtered', () => {
    const plans = [
      makePlan({ id: 1, plan_date: '2024-03-10', done: true }),
      makePlan({ id: 2, plan_date: '2024-03-12' }),
      makePlan({ id: 3, plan_date: '2024-03-13' }),
      makePlan({ id: 4, plan_date: '2024-03-15' }),
      makePlan({ id: 5, plan_date: '2024-03-14' }),
    ];
    const all = planSections(plans, '2024-03-13', 'all');
    expect(all.upcoming.map((group) => group.day)).toEqual(['2024-03-14', '2024-03-15']);
    expect(all.due.map((group) => group.day)).toEqual(['2024-03-13', '2024-03-12', '2024-03-10']);
    expect(planSections(plans, '2024-03-13', 'done').due.map((group) => group.day)).toEqual(['2024-03-10']);
    const unknownDay = planSections(plans, '', 'all');
    expect(unknownDay.upcoming).toEqual([]);
    expect(unknownDay.due.flatMap((group) => group.plans)).toHaveLength(5);
  });
});
