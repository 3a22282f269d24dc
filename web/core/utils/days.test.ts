import { describe, expect, it } from 'vitest';
import { addDays, lastNDays, relativeDayLabel, splitRange, todayLocal, weekdayLabel } from './days';
import { parseServerTime, timeHHMM } from './time';

/*
 * Meant to pass in every time zone: scripts/test.sh also runs this folder
 * under TZ=Asia/Shanghai and TZ=America/Sao_Paulo (whose old daylight-saving
 * changes fell on midnight, so a day there could start at 01:00 or last 25 hours).
 */
const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;

describe(`day functions in ${zone}`, () => {
  it.each([
    ['2024-02-28', 1, '2024-02-29'],
    ['2024-12-31', 1, '2025-01-01'],
    ['2024-03-01', -1, '2024-02-29'],
    ['2023-03-01', -1, '2023-02-28'],
    ['2024-01-31', 30, '2024-03-01'],
    ['2024-05-05', 0, '2024-05-05'],
    ['2024-01-01', -365, '2023-01-01'],
    // São Paulo's clocks moved at midnight on these days
    ['2018-11-03', 1, '2018-11-04'],
    ['2018-11-04', 1, '2018-11-05'],
    ['2019-02-16', 1, '2019-02-17'],
    ['2019-02-17', -1, '2019-02-16'],
    // Shanghai kept daylight saving until 1991
    ['1991-04-13', 1, '1991-04-14'],
    ['1991-09-15', -1, '1991-09-14'],
    // and days in the western zones' changes
    ['2024-03-10', 1, '2024-03-11'],
    ['2024-11-03', -1, '2024-11-02'],
  ])('addDays(%s, %i) is %s', (day, n, expected) => {
    expect(addDays(day, n)).toBe(expected);
  });

  it.each([
    ['2024-03-07', '周四'],
    ['2024-03-10', '周日'],
    ['2024-03-11', '周一'],
    ['2018-11-04', '周日'],
    ['2019-02-17', '周日'],
  ])('weekdayLabel(%s) is %s', (day, label) => {
    expect(weekdayLabel(day)).toBe(label);
  });

  it.each([
    ['2024-03-07', '2024-03-07', '今天'],
    ['2024-03-06', '2024-03-07', '昨天'],
    ['2024-03-08', '2024-03-07', '明天'],
    ['2023-12-31', '2024-01-01', '昨天'],
    ['2024-03-07', '2024-03-20', '3/7 周四'],
    ['2023-12-30', '2024-01-01', '2023年 12/30 周六'],
    ['2024-03-07', '', '2024-03-07'],
    ['2024-03-07', undefined, '2024-03-07'],
  ])('relativeDayLabel(%s, %s) is %s', (day, today, label) => {
    expect(relativeDayLabel(day, today)).toBe(label);
  });

  it('reads today and the last n days from the local calendar', () => {
    const lateEvening = new Date(2024, 11, 31, 23, 59, 59);
    const justAfterMidnight = new Date(2025, 0, 1, 0, 0, 1);
    expect(todayLocal(lateEvening)).toBe('2024-12-31');
    expect(todayLocal(justAfterMidnight)).toBe('2025-01-01');
    expect(lastNDays(1, justAfterMidnight)).toEqual({ start: '2025-01-01', end: '2025-01-01' });
    expect(lastNDays(7, justAfterMidnight)).toEqual({ start: '2024-12-26', end: '2025-01-01' });
    expect(todayLocal()).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });
});

describe('splitRange', () => {
  it.each([
    ['2024-03-09', '2024-03-09', 62, [['2024-03-09', '2024-03-09']]],
    ['2024-01-01', '2024-03-02', 62, [['2024-01-01', '2024-03-02']]],
    ['2024-01-01', '2024-03-03', 62, [['2024-01-01', '2024-03-02'], ['2024-03-03', '2024-03-03']]],
    ['2024-01-01', '2024-03-15', 62, [['2024-01-01', '2024-03-02'], ['2024-03-03', '2024-03-15']]],
    ['2024-03-10', '2024-03-09', 62, []],
    ['2024-03-01', '2024-03-09', 0, []],
    ['2024-03-01', '2024-03-03', 1, [['2024-03-01', '2024-03-01'], ['2024-03-02', '2024-03-02'], ['2024-03-03', '2024-03-03']]],
  ])('%s to %s by %i', (start, end, n, windows) => {
    expect(splitRange(start, end, n).map((w) => [w.start, w.end])).toEqual(windows);
  });

  it('covers a year of 365 days in six windows without gaps', () => {
    const windows = splitRange('2024-01-01', '2024-12-30', 62);
    expect(windows.map((w) => w.start)).toEqual(['2024-01-01', '2024-03-03', '2024-05-04', '2024-07-05', '2024-09-05', '2024-11-06']);
    expect(windows.at(-1)).toEqual({ start: '2024-11-06', end: '2024-12-30' });
    for (let i = 1; i < windows.length; i++) expect(addDays(windows[i - 1].end, 1)).toBe(windows[i].start);
  });

  it.each(['2024-3-1', '2024-02-30', '', '2024-13-01', 'garbage', '2024-03-01T00:00:00'])('refuses the day %j', (bad) => {
    expect(() => splitRange(bad, '2024-03-09', 62)).toThrow(RangeError);
    expect(() => splitRange('2024-03-01', bad, 62)).toThrow('日期格式无效');
  });
});

describe('server times', () => {
  const utc = (...fields: [number, number, number, number?, number?, number?, number?]) =>
    Date.UTC(fields[0], fields[1] - 1, fields[2], fields[3] ?? 0, fields[4] ?? 0, fields[5] ?? 0, fields[6] ?? 0);
  it.each([
    ['2024-03-05T10:00:00', utc(2024, 3, 5, 10)],
    ['2024-03-05T10:00:00Z', utc(2024, 3, 5, 10)],
    ['2024-03-05t10:00:00z', utc(2024, 3, 5, 10)],
    ['2024-03-05T10:00:00+08:00', utc(2024, 3, 5, 2)],
    ['2024-03-05T10:00:00-0330', utc(2024, 3, 5, 13, 30)],
    ['2024-03-05 10:00:00', utc(2024, 3, 5, 10)],
    ['2024-03-05T10:00', utc(2024, 3, 5, 10)],
    ['2024-03-05T10:00:00.123456', utc(2024, 3, 5, 10, 0, 0, 123)],
    ['2024-03-05T10:00:00.5Z', utc(2024, 3, 5, 10, 0, 0, 500)],
    ['2024-03-05', utc(2024, 3, 5)],
    ['2024-02-29T23:59:59+00:00', utc(2024, 2, 29, 23, 59, 59)],
    ['2023-02-29T00:00:00', NaN],
    ['2024-03-05T24:00:00', NaN],
    ['2024-03-05T10:00:00+08', NaN],
    ['yesterday', NaN],
    ['', NaN],
    [null, NaN],
  ])('parseServerTime(%j)', (text, expected) => {
    expect(parseServerTime(text).getTime()).toBe(expected);
  });

  it('shows the local hour and minute', () => {
    const expected: Record<string, string> = { 'Asia/Shanghai': '18:05', 'America/Sao_Paulo': '07:05', UTC: '10:05' };
    const moment = new Date(Date.UTC(2024, 2, 5, 10, 5));
    const local = `${String(moment.getHours()).padStart(2, '0')}:${String(moment.getMinutes()).padStart(2, '0')}`;
    expect(timeHHMM('2024-03-05T10:05:00')).toBe(expected[zone] ?? local);
    expect(timeHHMM('2024-03-05T18:05:00+08:00')).toBe(expected[zone] ?? local);
    expect(timeHHMM('')).toBe('');
    expect(timeHHMM('not a time')).toBe('');
  });
});
