import { describe, expect, it } from 'vitest';
import { GOAL_TYPES, goalTypeMeta, planWhen, progressPercent } from './goals';

describe('progressPercent', () => {
  it.each([
    [0.004, 0],
    [0.005, 1],
    [0.4, 40],
    [0.615, 62],
    [0.999, 100],
    [1, 100],
    [1.7, 100],
    [0, 0],
    [-1, 0],
    [null, 0],
    [undefined, 0],
    ['abc', 0],
    ['0.5', 50],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
  ])('%s -> %s', (ratio, expected) => {
    expect(progressPercent(ratio)).toBe(expected);
  });
});

describe('planWhen', () => {
  it.each([
    ['2026-03-09', '2026-03-10', 'overdue'],
    ['2026-03-10', '2026-03-10', 'today'],
    ['2026-03-11', '2026-03-10', 'future'],
    ['2025-12-31', '2026-01-01', 'overdue'],
    [undefined, '2026-03-10', 'future'],
    ['2026-03-09', undefined, 'future'],
    ['', '2026-03-10', 'future'],
    ['2026-03-09', '', 'future'],
    [null, null, 'future'],
  ])('%s against %s is %s', (day, today, expected) => {
    expect(planWhen(day, today)).toBe(expected);
  });
});

describe('goalTypeMeta', () => {
  it.each(GOAL_TYPES.map((meta) => [meta.value, meta]))('finds the row of %s', (value, meta) => {
    expect(goalTypeMeta(value)).toBe(meta);
  });

  it('tells the types apart by label and icon', () => {
    expect(new Set(GOAL_TYPES.map((meta) => meta.label)).size).toBe(GOAL_TYPES.length);
    expect(new Set(GOAL_TYPES.map((meta) => meta.icon)).size).toBe(GOAL_TYPES.length);
  });

  it.each([undefined, null, '', 'unknown', 'MILESTONE', 'toString', 'constructor', 3])(
    'gives %j the generic row: a milestone, without a hint, shown as none of the types',
    (value) => {
      const meta = goalTypeMeta(value);
      expect(meta.value).toBe('milestone');
      expect(meta.hint).toBe('');
      expect(GOAL_TYPES.some((type) => type.label === meta.label || type.icon === meta.icon)).toBe(false);
    },
  );
});
