import { placeUnderAnchor } from './popupPlacement';

/** A shown month: the year and the month 1..12. */
export interface YearMonth {
  year: number;
  month: number;
}

const pad = (n: number) => String(n).padStart(2, '0');

export const monthOf = (day: string): YearMonth => ({ year: Number(day.slice(0, 4)), month: Number(day.slice(5, 7)) });
const monthIndex = ({ year, month }: YearMonth) => year * 12 + month - 1;
const fromIndex = (index: number): YearMonth => ({ year: Math.floor(index / 12), month: (index % 12) + 1 });

export function dayText({ year, month }: YearMonth, date: number): string {
  return `${String(year).padStart(4, '0')}-${pad(month)}-${pad(date)}`;
}

/** The month moved by `delta` months, kept between the months of min and max. */
export function shiftMonth(shown: YearMonth, delta: number, min?: string, max?: string): YearMonth {
  let index = monthIndex(shown) + delta;
  if (max) index = Math.min(index, monthIndex(monthOf(max)));
  if (min) index = Math.max(index, monthIndex(monthOf(min)));
  return fromIndex(index);
}

export const isAtMin = (shown: YearMonth, min?: string) => !!min && monthIndex(shown) <= monthIndex(monthOf(min));
export const isAtMax = (shown: YearMonth, max?: string) => !!max && monthIndex(shown) >= monthIndex(monthOf(max));

/** The grid's cells, weeks starting on Monday: null for the blanks before the first day. */
export function monthCells(shown: YearMonth): (string | null)[] {
  const first = new Date(shown.year, shown.month - 1, 1);
  first.setFullYear(shown.year);
  const blanks = (first.getDay() + 6) % 7;
  const length = shown.month === 2 && isLeap(shown.year) ? 29 : MONTH_DAYS[shown.month - 1];
  const cells: (string | null)[] = Array.from({ length: blanks }, () => null);
  for (let date = 1; date <= length; date++) cells.push(dayText(shown, date));
  return cells;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const isLeap = (year: number) => (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;

export const inRange = (day: string, min?: string, max?: string) => (!min || day >= min) && (!max || day <= max);

/** The popover under its trigger (above it when it fits only there), at least 252 px wide. */
export const placeDatePopover = placeUnderAnchor(252);
