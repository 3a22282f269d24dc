import { addDays, relativeDayLabel, splitRange, weekdayLabel } from '../core/utils/days';
import { wordCount } from '../core/utils/format';
import { parseServerTime, timeHHMM } from '../core/utils/time';

/*
 * The date and parsing tables that must read the same in every engine and
 * time zone: Vitest runs them under Node (V8), and the native tests run
 * `engineCaseFailures` inside the shell's WebKitGTK (JavaScriptCore).
 */

export const ADD_DAYS_CASES: [string, number, string][] = [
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
  // and days of the western zones' changes
  ['2024-03-10', 1, '2024-03-11'],
  ['2024-11-03', -1, '2024-11-02'],
];

export const WEEKDAY_CASES: [string, string][] = [
  ['2024-03-07', '周四'],
  ['2024-03-10', '周日'],
  ['2024-03-11', '周一'],
  ['2018-11-04', '周日'],
  ['2019-02-17', '周日'],
];

export const RELATIVE_DAY_CASES: [string, string | undefined, string][] = [
  ['2024-03-07', '2024-03-07', '今天'],
  ['2024-03-06', '2024-03-07', '昨天'],
  ['2024-03-08', '2024-03-07', '明天'],
  ['2023-12-31', '2024-01-01', '昨天'],
  ['2024-03-07', '2024-03-20', '3/7 周四'],
  ['2023-12-30', '2024-01-01', '2023年 12/30 周六'],
  ['2024-03-07', '', '2024-03-07'],
  ['2024-03-07', undefined, '2024-03-07'],
];

export const SPLIT_RANGE_CASES: [string, string, number, [string, string][]][] = [
  ['2024-03-09', '2024-03-09', 62, [['2024-03-09', '2024-03-09']]],
  ['2024-01-01', '2024-03-02', 62, [['2024-01-01', '2024-03-02']]],
  ['2024-01-01', '2024-03-03', 62, [['2024-01-01', '2024-03-02'], ['2024-03-03', '2024-03-03']]],
  ['2024-01-01', '2024-03-15', 62, [['2024-01-01', '2024-03-02'], ['2024-03-03', '2024-03-15']]],
  ['2024-03-10', '2024-03-09', 62, []],
  ['2024-03-01', '2024-03-09', 0, []],
  ['2024-03-01', '2024-03-03', 1, [['2024-03-01', '2024-03-01'], ['2024-03-02', '2024-03-02'], ['2024-03-03', '2024-03-03']]],
  ['2018-11-01', '2019-02-20', 62, [['2018-11-01', '2019-01-01'], ['2019-01-02', '2019-02-20']]],
];

export const BAD_DAYS = ['2024-3-1', '2024-02-30', '', '2024-13-01', 'garbage', '2024-03-01T00:00:00'];

export const SERVER_TIME_CASES: [string | null, number][] = [
  ['2024-03-05T10:00:00', Date.UTC(2024, 2, 5, 10)],
  ['2024-03-05T10:00:00Z', Date.UTC(2024, 2, 5, 10)],
  ['2024-03-05t10:00:00z', Date.UTC(2024, 2, 5, 10)],
  ['2024-03-05T10:00:00+08:00', Date.UTC(2024, 2, 5, 2)],
  ['2024-03-05T10:00:00-0330', Date.UTC(2024, 2, 5, 13, 30)],
  ['2024-03-05 10:00:00', Date.UTC(2024, 2, 5, 10)],
  ['2024-03-05T10:00', Date.UTC(2024, 2, 5, 10)],
  ['2024-03-05T10:00:00.123456', Date.UTC(2024, 2, 5, 10, 0, 0, 123)],
  ['2024-03-05T10:00:00.5Z', Date.UTC(2024, 2, 5, 10, 0, 0, 500)],
  ['2024-03-05', Date.UTC(2024, 2, 5)],
  ['2024-02-29T23:59:59+00:00', Date.UTC(2024, 1, 29, 23, 59, 59)],
  ['2023-02-29T00:00:00', NaN],
  ['2024-03-05T24:00:00', NaN],
  ['2024-03-05T10:00:00+08', NaN],
  ['yesterday', NaN],
  ['', NaN],
  [null, NaN],
];

/** Local "HH:MM" of 2024-03-05T10:05:00Z in the zones the tests run in. */
export const LOCAL_TIME_OF_10_05_UTC: Record<string, string> = {
  'Asia/Shanghai': '18:05',
  'America/Sao_Paulo': '07:05',
  UTC: '10:05',
};

export const WORD_COUNT_CASES: [string | null, number][] = [
  ['你好，world!', 5],
  ['3.14', 3],
  ['👍\uFE0F', 2],
  ['hello  world\u3000again', 3],
  ['日记📚写完了', 6],
  ['𠀀𠀁', 2],
  ['café au lait', 3],
  ['', 0],
  [null, 0],
];

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b) || (Number.isNaN(a) && Number.isNaN(b));

/** Every case whose answer differs from its table, as readable lines (empty when all hold). */
export function engineCaseFailures(zone: string): string[] {
  const failures: string[] = [];
  const check = (what: string, got: unknown, want: unknown) => {
    if (!same(got, want)) failures.push(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
  };
  for (const [day, n, want] of ADD_DAYS_CASES) check(`addDays(${day}, ${n})`, addDays(day, n), want);
  for (const [day, want] of WEEKDAY_CASES) check(`weekdayLabel(${day})`, weekdayLabel(day), want);
  for (const [day, today, want] of RELATIVE_DAY_CASES) check(`relativeDayLabel(${day}, ${today})`, relativeDayLabel(day, today), want);
  for (const [start, end, n, want] of SPLIT_RANGE_CASES) {
    check(`splitRange(${start}, ${end}, ${n})`, splitRange(start, end, n).map((w) => [w.start, w.end]), want);
  }
  for (const bad of BAD_DAYS) {
    let refused = false;
    try {
      splitRange(bad, '2024-03-09', 62);
    } catch (error) {
      refused = error instanceof RangeError;
    }
    check(`splitRange refuses ${JSON.stringify(bad)}`, refused, true);
  }
  for (const [text, want] of SERVER_TIME_CASES) check(`parseServerTime(${JSON.stringify(text)})`, parseServerTime(text).getTime(), want);
  const local = LOCAL_TIME_OF_10_05_UTC[zone];
  if (local) {
    check('timeHHMM(2024-03-05T10:05:00)', timeHHMM('2024-03-05T10:05:00'), local);
    check('timeHHMM(2024-03-05T18:05:00+08:00)', timeHHMM('2024-03-05T18:05:00+08:00'), local);
  }
  for (const [text, want] of WORD_COUNT_CASES) check(`wordCount(${JSON.stringify(text)})`, wordCount(text), want);
  return failures;
}
