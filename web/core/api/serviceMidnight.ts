/*
 * When the service's next day can begin, seen from this device's clock.
 *
 * The service names only its day, not its zone. Each answer that names a day
 * bounds the service's offset from UTC: that day must be the service's local
 * day at the instant the answer came. Zone offsets lie between UTC-12 and
 * UTC+14 in whole quarter hours, so the offsets that fit every answer form a
 * range of quarter hours, and the service's next midnight comes no earlier
 * than that day's end at the largest offset left. One answer on each side of
 * a midnight pins the offset down to the quarter hour.
 */

const MINUTE = 60_000;
const QUARTER = 15 * MINUTE;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const LOWEST = -12 * HOUR;
const HIGHEST = 14 * HOUR;
/** How far the device's clock and an answer's way back may stand from the instant the service named its day. */
const SLACK = MINUTE;

/** The service's possible offsets from UTC, in ms, both ends included, in whole quarter hours. */
export interface OffsetRange {
  lo: number;
  hi: number;
}

/** A day's midnight read as UTC, in ms. */
function utcMidnight(day: string): number {
  const [year, month, date] = day.split('-').map(Number);
  return Date.UTC(year, month - 1, date);
}

/** The offsets at which `day` is the local day at the device's instant `at`; null when none fits (the device's clock is far off). */
export function offsetsFor(day: string, at: number): OffsetRange | null {
  const start = utcMidnight(day) - at;
  const lo = Math.max(LOWEST, Math.ceil((start - SLACK) / QUARTER) * QUARTER);
  const hi = Math.min(HIGHEST, Math.floor((start + DAY + SLACK - 1) / QUARTER) * QUARTER);
  return lo <= hi ? { lo, hi } : null;
}

/** The offsets both ranges allow; null when they share none. */
export function sharedOffsets(a: OffsetRange, b: OffsetRange): OffsetRange | null {
  const lo = Math.max(a.lo, b.lo);
  const hi = Math.min(a.hi, b.hi);
  return lo <= hi ? { lo, hi } : null;
}

/** The earliest device instant at which the day after `day` can have begun for the service. */
export const nextMidnight = (day: string, offsets: OffsetRange): number => utcMidnight(day) + DAY - offsets.hi;
