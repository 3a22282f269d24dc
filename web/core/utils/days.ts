/*
 * Calendar days as YYYY-MM-DD texts in local time. Arithmetic runs on the
 * calendar's fields (year, month, day), never on 24-hour steps, so month ends,
 * year ends and daylight-saving changes come out right in every time zone.
 */

export interface DateRangeWindow {
  start: string;
  end: string;
}

/** The day counts offered by the day-range selectors of the list pages. */
export const RANGE_PRESETS = [7, 30, 90, 365] as const;
/** The longest window, in days, one list request of the range fetchers covers. */
export const RANGE_WINDOW_DAYS = 62;
/** Weekday characters, Monday first (weekday 1 is Monday, 7 is Sunday). */
export const WEEKDAY_CHARS = ['一', '二', '三', '四', '五', '六', '日'] as const;

const pad = (value: number, width = 2) => String(value).padStart(width, '0');

function dayOf(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Local midnight of a day (or the first moment of that day where midnight is skipped). */
function localDate(day: string, offsetDays = 0): Date {
  const [year, month, date] = day.split('-').map(Number);
  const result = new Date(year, month - 1, date + offsetDays);
  if (year < 100) result.setFullYear(year, month - 1, date + offsetDays);
  return result;
}

/** Whether a text is a real calendar day written YYYY-MM-DD. */
export function isValidDay(text: unknown): text is string {
  return typeof text === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(text) && dayOf(localDate(text)) === text;
}

export function todayLocal(moment: Date = new Date()): string {
  return dayOf(moment);
}

/** The later of two day texts; an empty text counts as no day. */
export const laterDay = (a: string, b: string): string => (a > b ? a : b);

export function addDays(day: string, n: number): string {
  return dayOf(localDate(day, n));
}

/** The n days that end with today, today included. */
export function lastNDays(n: number, moment: Date = new Date()): DateRangeWindow {
  const today = todayLocal(moment);
  return { start: addDays(today, -(n - 1)), end: today };
}

/** "周" and the weekday character ("周日" for a Sunday). */
export function weekdayLabel(day: string): string {
  return `周${WEEKDAY_CHARS[(localDate(day).getDay() + 6) % 7]}`;
}

/** "今天", "昨天", "明天", else "3/7 周四", with "2023年 " in front for another year. */
export function relativeDayLabel(day: string, today?: string | null): string {
  if (!today) return day;
  if (day === today) return '今天';
  if (day === addDays(today, -1)) return '昨天';
  if (day === addDays(today, 1)) return '明天';
  const [year, month, date] = day.split('-');
  const label = `${Number(month)}/${Number(date)} ${weekdayLabel(day)}`;
  return year === today.slice(0, 4) ? label : `${year}年 ${label}`;
}

/**
 * Consecutive windows of at most n days covering start to end, both included.
 * A day that is not a valid YYYY-MM-DD is refused with an error.
 */
export function splitRange(start: string, end: string, n: number): DateRangeWindow[] {
  for (const day of [start, end]) {
    if (!isValidDay(day)) throw new RangeError(`日期格式无效：${String(day)}`);
  }
  const windows: DateRangeWindow[] = [];
  if (start > end || n < 1) return windows;
  let windowStart = start;
  for (;;) {
    const stretch = addDays(windowStart, Math.floor(n) - 1);
    const windowEnd = stretch > end ? end : stretch;
    windows.push({ start: windowStart, end: windowEnd });
    if (windowEnd === end) return windows;
    windowStart = addDays(windowEnd, 1);
  }
}
