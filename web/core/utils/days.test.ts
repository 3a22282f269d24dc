import { describe, expect, it } from 'vitest';
import { addDays, lastNDays, relativeDayLabel, splitRange, todayLocal, weekdayLabel } from './days';
import { parseServerTime, timeHHMM } from './time';
import {
  ADD_DAYS_CASES,
  BAD_DAYS,
  LOCAL_TIME_OF_10_05_UTC,
  RELATIVE_DAY_CASES,
  SERVER_TIME_CASES,
  SPLIT_RANGE_CASES,
  WEEKDAY_CASES,
  engineCaseFailures,
} from '../../testing/engineCases';

/*
 * The tables live in engineCases, which the native tests also run inside
 * WebKitGTK. Meant to pass in every time zone: scripts/test.sh also runs this folder
 * under TZ=Asia/Shanghai and TZ=America/Sao_Paulo (whose old daylight-saving
 * changes fell on midnight, so a day there could start at 01:00 or last 25 hours).
 */
const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;

describe(`day functions in ${zone}`, () => {
  it.each(ADD_DAYS_CASES)('addDays(%s, %i) is %s', (day, n, expected) => {
    expect(addDays(day, n)).toBe(expected);
  });

  it.each(WEEKDAY_CASES)('weekdayLabel(%s) is %s', (day, label) => {
    expect(weekdayLabel(day)).toBe(label);
  });

  it.each(RELATIVE_DAY_CASES)('relativeDayLabel(%s, %s) is %s', (day, today, label) => {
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
  it.each(SPLIT_RANGE_CASES)('%s to %s by %i', (start, end, n, windows) => {
    expect(splitRange(start, end, n).map((w) => [w.start, w.end])).toEqual(windows);
  });

  it('covers a year of 365 days in six windows without gaps', () => {
    const windows = splitRange('2024-01-01', '2024-12-30', 62);
    expect(windows.map((w) => w.start)).toEqual(['2024-01-01', '2024-03-03', '2024-05-04', '2024-07-05', '2024-09-05', '2024-11-06']);
    expect(windows.at(-1)).toEqual({ start: '2024-11-06', end: '2024-12-30' });
    for (let i = 1; i < windows.length; i++) expect(addDays(windows[i - 1].end, 1)).toBe(windows[i].start);
  });

  it.each(BAD_DAYS)('refuses the day %j', (bad) => {
    expect(() => splitRange(bad, '2024-03-09', 62)).toThrow(RangeError);
    expect(() => splitRange('2024-03-01', bad, 62)).toThrow('日期格式无效');
  });
});

describe('server times', () => {
  it.each(SERVER_TIME_CASES)('parseServerTime(%j)', (text, expected) => {
    expect(parseServerTime(text).getTime()).toBe(expected);
  });

  it('shows the local hour and minute', () => {
    const moment = new Date(Date.UTC(2024, 2, 5, 10, 5));
    const local = `${String(moment.getHours()).padStart(2, '0')}:${String(moment.getMinutes()).padStart(2, '0')}`;
    expect(timeHHMM('2024-03-05T10:05:00')).toBe(LOCAL_TIME_OF_10_05_UTC[zone] ?? local);
    expect(timeHHMM('2024-03-05T18:05:00+08:00')).toBe(LOCAL_TIME_OF_10_05_UTC[zone] ?? local);
    expect(timeHHMM('')).toBe('');
    expect(timeHHMM('not a time')).toBe('');
  });
});

describe('engine case runner', () => {
  it('finds every table holding here', () => {
    expect(engineCaseFailures(zone)).toEqual([]);
  });
});
