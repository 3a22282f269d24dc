export {
  RANGE_PRESETS,
  RANGE_WINDOW_DAYS,
  WEEKDAY_CHARS,
  todayLocal,
  addDays,
  laterDay,
  lastNDays,
  weekdayLabel,
  relativeDayLabel,
  splitRange,
  isValidDay,
} from './days';
export type { DateRangeWindow } from './days';
export { fetchRangeMinutes, fetchRangeItems } from './range';
export type { RangeList, ItemsPage, MinutesPage } from './range';
export { parseServerTime, timeHHMM } from './time';
export * as format from './format';
export {
  GRADE_LABELS,
  SUMMARY_PREVIEW_LEN,
  categoryLabel,
  scheduleText,
  scheduleDetailText,
  numText,
  compactNumber,
  wordCount,
  dayMonthText,
  truncate,
} from './format';
export type { ScheduleCadence } from './format';
export { serviceLength, isOverLimit, overLimitMark, tableLimits, textLimitProblem } from './textLimits';
export type { LimitTable, TextLimit } from './textLimits';
