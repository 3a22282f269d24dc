import { describe, expect, it } from 'vitest';
import { goalTypeMeta, planWhen, progressPercent } from './goals';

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
  it.each([
    ['cumulative', '累计量', '📈'],
    ['milestone', '里程碑', '🏁'],
    ['metric', '状态型', '📉'],
    ['rollup', '汇总型', '🌳'],
    ['unknown', '目标', '🎯'],
    [undefined, '目标', '🎯'],
  ])('%s', (value, label, icon) => {
    const meta = goalTypeMeta(value);
    expect([meta.label, meta.icon]).toEqual([label, icon]);
  });

  it('falls back to a milestone row without hint', () => {
    expect(goalTypeMeta('x')).toEqual({ value: 'milestone', label: '目标', icon: '🎯', hint: '' });
  });
});
