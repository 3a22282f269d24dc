import { describe, expect, it } from 'vitest';
import {
  categoryLabel,
  compactNumber,
  dayMonthText,
  numText,
  scheduleDetailText,
  scheduleText,
  truncate,
  wordCount,
  type ScheduleCadence,
} from './format';
import { WORD_COUNT_CASES } from '../../testing/engineCases';

describe('format', () => {
  it.each<[ScheduleCadence | null, string, string]>([
    [null, '未设置频率', '未设置频率 · 完成即可'],
    [{ frequency_type: 'weekly', days_of_week: [5, 1, 3] }, '每周一、三、五', '每周一、三、五 · 完成即可'],
    [{ frequency_type: 'weekly', days_of_week: [1, 2, 3, 4, 5, 6, 7], target_count: 2, unit: '次' }, '每天 · 2 次', '每天 · 2 次'],
    [{ frequency_type: 'weekly', days_of_week: [] }, '每天', '每天 · 完成即可'],
    [{ frequency_type: 'weekly' }, '每天', '每天 · 完成即可'],
    [{ frequency_type: 'interval', interval_days: 3, target_count: 30, unit: '分钟' }, '每 3 天 · 30 分钟', '每 3 天 · 30 分钟'],
    [{ frequency_type: 'interval', interval_days: 0 }, '每 1 天', '每 1 天 · 完成即可'],
    [{ frequency_type: 'daily', target_count: 1, unit: '' }, '每天', '每天 · 完成即可'],
    [{ frequency_type: 'monthly' }, '每天', '每天 · 完成即可'],
  ])('schedule %j reads %s / %s', (schedule, short, detail) => {
    expect(scheduleText(schedule)).toBe(short);
    expect(scheduleDetailText(schedule)).toBe(detail);
  });

  it.each([
    ['reading', '阅读'],
    ['custom', '自定义'],
    ['sleep', 'sleep'],
    ['', ''],
    ['toString', 'toString'],
  ])('categoryLabel(%j) is %j', (key, label) => {
    expect(categoryLabel(key)).toBe(label);
  });

  it.each([
    [999, '999'],
    [1000, '1千'],
    [1234, '1.2千'],
    [9999, '9.9千'],
    [10000, '1万'],
    [123456, '12.3万'],
    [100000000, '10000万'],
    [-5000, '-5000'],
    [Number.NaN, 'NaN'],
    [Number.POSITIVE_INFINITY, 'Infinity'],
    [2300, '2.3千'],
    [undefined, 'NaN'],
    [null, 'NaN'],
  ])('compactNumber(%s) is %s', (n, text) => {
    expect(compactNumber(n)).toBe(text);
  });

  it.each([
    [undefined, ''],
    [null, ''],
    ['', '0'],
    ['1.50', '1.5'],
    [100, '100'],
    ['abc', ''],
    [0.1 + 0.2, '0.30000000000000004'],
  ])('numText(%j) is %j', (value, text) => {
    expect(numText(value)).toBe(text);
  });

  it.each(WORD_COUNT_CASES)('wordCount(%j) is %i', (text, count) => {
    expect(wordCount(text)).toBe(count);
  });

  it.each([
    ['abcdef', 5, 'abcde…'],
    ['abcde', 5, 'abcde'],
    ['😀😀😀😀😀😀', 5, '😀😀😀😀😀…'],
    ['今天😀很开心', 3, '今天😀…'],
    ['', 0, ''],
  ])('truncate(%j, %i) is %j', (text, n, result) => {
    expect(truncate(text, n)).toBe(result);
  });

  it.each([
    ['2024-03-07', '3 月 7 日'],
    ['2024-12-31', '12 月 31 日'],
    ['2024-00-07', '2024-00-07'],
    ['2024-03', '2024-03'],
    ['a-b-c', 'a-b-c'],
    [undefined, ''],
  ])('dayMonthText(%j) is %j', (day, text) => {
    expect(dayMonthText(day)).toBe(text);
  });
});
