import { describe, expect, it } from 'vitest';
import { compareVersions, downloadErrorText } from './appUpdate';
import { categoryBody, categoryDeleteText, categoryFormFromCategory, memberCountText } from './categories';
import { countdownBody, countdownFormError, daysLeftSuffix, remindHintText, remindLabel, yearlyMinDate, COUNTDOWN_DEFAULTS } from './countdowns';
import {
  amountText,
  cadenceFromSchedule,
  habitChanges,
  habitFormError,
  habitFormFromHabit,
  sameCadence,
  scheduleFromCadence,
  toggleWeekday,
  withCheckIn,
  withoutCheckIn,
  type HabitCadence,
} from './habits';
import { islandClock, protocolLabel } from './island';
import { currentTabKey, tabForKey } from './profileTabs';
import type { Habit, HabitSchedule, TodayHabitItem } from '../core/api';

const weekly = (days: number[] | null, unit: string | null = null): HabitSchedule => ({
  frequency_type: 'weekly',
  target_count: 1,
  unit,
  days_of_week: days,
  interval_days: null,
});

describe('profile tabs', () => {
  it.each([
    ['', 'habit'],
    ['tab=xyz', 'habit'],
    ['tab=', 'habit'],
    ['tab=NOTE', 'habit'],
    ['tab=note&note_days=90', 'note'],
    ['tab=category', 'category'],
  ])('?%s shows %s', (query, key) => expect(currentTabKey(new URLSearchParams(query))).toBe(key));

  it.each([
    ['wish', 'ArrowLeft', 'category'],
    ['category', 'ArrowRight', 'wish'],
    ['habit', 'ArrowRight', 'plan'],
    ['goal', 'End', 'category'],
    ['note', 'Home', 'wish'],
    ['wish', 'Home', 'wish'],
    ['habit', 'Enter', null],
  ] as const)('%s + %s leads to %s', (from, key, to) => expect(tabForKey(from, key)).toBe(to));
});

describe('habit cadence', () => {
  it.each([
    ['null', null, { freq: 'daily', targetCount: 1, unit: '', daysOfWeek: [1, 2, 3, 4, 5, 6, 7], intervalDays: 2 }],
    ['empty weekly', weekly([]), { freq: 'weekly', targetCount: 1, unit: '', daysOfWeek: [1, 2, 3, 4, 5, 6, 7], intervalDays: 2 }],
    [
      'interval without days',
      { frequency_type: 'interval', target_count: 0, unit: '页', days_of_week: null, interval_days: 0 },
      { freq: 'interval', targetCount: 1, unit: '页', daysOfWeek: [1, 2, 3, 4, 5, 6, 7], intervalDays: 2 },
    ],
  ] as const)('cadenceFromSchedule of %s', (_, schedule, cadence) => {
    expect(cadenceFromSchedule(schedule as HabitSchedule | null)).toEqual(cadence);
  });

  const cadence = (changes: Partial<HabitCadence>): HabitCadence => ({ ...cadenceFromSchedule(weekly([1, 3], '分钟')), ...changes });
  it.each([
    ['days picked in another order', cadence({ daysOfWeek: [3, 1] }), true],
    ['spaces around the unit', cadence({ unit: ' 分钟 ' }), true],
    ['another day', cadence({ daysOfWeek: [1, 3, 5] }), false],
    ['another unit', cadence({ unit: '次' }), false],
    ['another target', cadence({ targetCount: 2 }), false],
    ['another type', cadence({ freq: 'daily' }), false],
  ])('sameCadence with %s is %s', (_, changed, same) => {
    expect(sameCadence(changed, weekly([1, 3], '分钟'))).toBe(same);
  });

  it('sends weekly days ascending, blank units as null, only the fields of its type, from the service\'s day when known', () => {
    const base = cadenceFromSchedule(null);
    expect(scheduleFromCadence({ ...base, freq: 'weekly', daysOfWeek: [5, 1, 3], unit: '  ' }, '2026-12-14')).toEqual({
      frequency_type: 'weekly',
      target_count: 1,
      unit: null,
      days_of_week: [1, 3, 5],
      interval_days: null,
      effective_from: '2026-12-14',
    });
    expect(scheduleFromCadence({ ...base, freq: 'interval', intervalDays: 3, unit: ' 页 ' }, '')).toEqual({
      frequency_type: 'interval',
      target_count: 1,
      unit: '页',
      days_of_week: null,
      interval_days: 3,
    });
  });

  it('picks and drops weekdays in picking order', () => {
    expect(toggleWeekday([5, 1], 3)).toEqual([5, 1, 3]);
    expect(toggleWeekday([5, 1, 3], 1)).toEqual([5, 3]);
  });

  it.each([
    [null, '0'],
    ['', '0'],
    [20, '20'],
    ['2.50', '2.5'],
    ['abc', 'abc'],
  ])('amountText(%j) is %s', (value, text) => expect(amountText(value)).toBe(text));
});

describe('habit form', () => {
  const habit: Habit = {
    id: 7,
    name: '阅读',
    icon: '📖',
    color: '#2f6bff',
    category: 'reading',
    active: true,
    schedule: weekly([1, 3], '分钟'),
  };

  it('reads a habit without icon, colour and category with their defaults', () => {
    const form = habitFormFromHabit({ id: 1, name: 'x', active: false, schedule: null });
    expect(form).toMatchObject({ icon: '🌱', category: 'custom', paused: true, cadence: { freq: 'daily' } });
    expect(form.colorBaseline).toBe(form.color);
  });

  it.each([
    ['nothing', {}, { update: null, schedule: false }],
    ['spaces around the name', { name: ' 阅读 ' }, { update: null, schedule: false }],
    ['the colour', { color: '#000000' }, { update: { name: '阅读', icon: '📖', color: '#000000' }, schedule: false }],
    ['the pause', { paused: true }, { update: { name: '阅读', icon: '📖', active: false }, schedule: false }],
    ['the cadence', { cadence: { ...cadenceFromSchedule(habit.schedule), targetCount: 30 } }, { update: null, schedule: true }],
  ])('changing %s sends %j', (_, changes, sent) => {
    expect(habitChanges({ ...habitFormFromHabit(habit), ...changes }, habit)).toEqual(sent);
  });

  it.each([
    [{ name: '  ' }, '给这个习惯起个名字'],
    [{ cadence: { ...cadenceFromSchedule(weekly([1])), daysOfWeek: [] } }, '每周频率至少勾选一天'],
    [{ cadence: { ...cadenceFromSchedule(null), targetCount: -2 } }, '目标数量至少为 1'],
    [{ cadence: { ...cadenceFromSchedule(null), freq: 'interval' as const, intervalDays: -1 } }, '间隔天数至少为 1'],
    [{}, null],
  ])('form %j fails with %s', (changes, error) => {
    expect(habitFormError({ ...habitFormFromHabit(habit), ...changes })).toBe(error);
  });
});

describe("today's items", () => {
  const item: TodayHabitItem = {
    habit: { id: 1, name: '阅读', icon: '📖' },
    done_today: true,
    required_today: true,
    unit: '分钟',
    target_count: 20,
    current_value: 20,
    mood: 4,
    note: '好',
  };
  const items = new Map([[1, item]]);

  it('takes the check-in answer and leaves other habits alone', () => {
    const answer = { check_in: { value: 10, mood: 2 as const, note: null, target_met: false }, streak: { current_streak: 0 } };
    expect(withCheckIn(items, 1, answer).get(1)).toEqual({ ...item, done_today: false, current_value: 10, mood: 2, note: null });
    expect(withCheckIn(items, 2, answer)).toBe(items);
  });

  it('empties the item on undo', () => {
    expect(withoutCheckIn(items, 1).get(1)).toEqual({ ...item, done_today: false, current_value: 0, mood: null, note: null });
  });
});

describe('countdowns and categories', () => {
  it.each([
    [14, '提前 14 天', '还剩 14 天以内时显示在今日页'],
    [5000, '始终', '始终显示在今日页'],
    [-1, '仅当天', '目标日当天才显示在今日页'],
  ])('reminder %i reads %s', (days, label, hint) => {
    expect(remindLabel(days)).toBe(label);
    expect(remindHintText(days)).toBe(hint);
  });

  it.each([
    [true, '', '1900-01-31'],
    [false, '', '1900-01-01'],
    [true, '1899-05-01', '1899-05-01'],
    [true, '2000-01-01', '1900-01-31'],
  ])('yearlyMinDate(lunar %s, %s) is %s', (lunar, day, min) => expect(yearlyMinDate(lunar, day)).toBe(min));

  it.each([
    [-3, '天前'],
    [0, '就是今天'],
    [12, '天后'],
  ])('%i days read %s', (days, suffix) => expect(daysLeftSuffix(days)).toBe(suffix));

  it('sends lunar false without yearly repetition, null for blank notes and the default colour', () => {
    const form = { ...COUNTDOWN_DEFAULTS, title: ' 生日 ', note: '  ', targetDate: '2026-05-01', lunar: true };
    expect(countdownBody(form)).toEqual({
      title: '生日',
      icon: '⏳',
      color: null,
      note: null,
      target_date: '2026-05-01',
      repeat_yearly: false,
      lunar: false,
      remind_days: 7,
    });
    expect(countdownBody({ ...form, repeatYearly: true }).lunar).toBe(true);
  });

  it.each([
    [{ title: ' ' }, '给倒计时起个标题'],
    [{ title: '考研' }, '选一个目标日'],
    [{ title: '考研', targetDate: '2026-12-20' }, null],
  ])('countdown form %j fails with %s', (changes, error) => {
    expect(countdownFormError({ ...COUNTDOWN_DEFAULTS, ...changes })).toBe(error);
  });

  it.each([
    ['健康', 0, '仅移除「健康」，不会影响你的习惯、计划、笔记等内容。'],
    ['', 3, '仅移除该分类，不会影响你的习惯、计划、笔记等内容；其中 3 项内容会解除关联。'],
  ])('deleting %s with %i members', (name, members, text) => expect(categoryDeleteText(name, members)).toBe(text));

  it.each([
    [0, '还没有内容'],
    [3, '3 项内容'],
    ['x', '还没有内容'],
  ])('member count %j reads %s', (count, text) => expect(memberCountText(count)).toBe(text));

  it('opens a bare category with the default icon and colour and sends nulls back', () => {
    const form = categoryFormFromCategory({ id: 1, name: '工作', note: null, color: null, icon: null, member_count: 0 });
    expect(form).toEqual({ name: '工作', note: '', color: '', icon: '🏷️' });
    expect(categoryBody({ ...form, note: ' ' })).toEqual({ name: '工作', color: null, icon: '🏷️', note: null });
  });
});

describe('versions and clocks', () => {
  it.each([
    ['0.2.0', '0.1.4', 1],
    ['1.10', '1.9', 1],
    ['1.0', '1.0.0', 0],
    ['1.2.3-beta', '1.2.3', 0],
    ['v1.2', '0.2', 0],
    ['0.1.4', '0.1.4', 0],
    ['0.1.3', '0.1.4', -1],
  ])('compareVersions(%s, %s) is %i', (a, b, result) => expect(compareVersions(a, b)).toBe(result));

  it.each([
    [1500, '25:00'],
    [300, '05:00'],
    [59, '00:59'],
    [-5, '00:00'],
    [6000, '100:00'],
  ])('islandClock(%i) is %s', (seconds, clock) => expect(islandClock(seconds)).toBe(clock));

  it.each([
    [3, 'OS3 超级岛'],
    [7, '7'],
  ])('protocol %i reads %s', (protocol, label) => expect(protocolLabel(protocol)).toBe(label));
});

describe('download failure text', () => {
  it.each([
    ['下载失败：HTTP 404 Not Found', '下载失败：安装包不存在（404）'],
    ['下载失败：HTTP 503 Service Unavailable', '下载失败：服务器出错，请稍后再试（503）'],
    ['下载失败：HTTP 599 <unknown status code>', '下载失败：服务器出错，请稍后再试（599）'],
    ['下载失败：HTTP 418 I\'m a teapot', '下载失败：服务器拒绝了下载（418）'],
    ['下载中断：connection reset', '下载中断：connection reset'],
  ])('%s reads %s', (shellText, shown) => {
    expect(downloadErrorText(shellText)).toBe(shown);
  });
});
