/*
 * Server timestamps are ISO-8601 texts, read as UTC when they name no zone.
 * They are parsed here rather than by the engine's Date.parse, whose reading
 * of forms outside the strict standard differs between engines (a blank
 * instead of "T", a missing zone, more than three fraction digits).
 */

const HAS_OFFSET = /[+-]\d{2}:?\d{2}$/;
const ISO_MOMENT =
  /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(?:(Z)|([+-])(\d{2}):?(\d{2}))$/i;

const invalid = () => new Date(Number.NaN);

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysInMonth(year: number, month: number): number {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return month === 2 && leap ? 29 : MONTH_DAYS[month - 1];
}

export function parseServerTime(text: string | null | undefined): Date {
  if (!text) return invalid();
  const zoned = /z/i.test(text) || HAS_OFFSET.test(text) ? text : `${text}Z`;
  const match = ISO_MOMENT.exec(zoned);
  if (!match) return invalid();
  const [year, month, day, hour, minute, second] = match.slice(1, 7).map((part) => Number(part ?? 0));
  const millis = Number((match[7] ?? '').padEnd(3, '0').slice(0, 3));
  const [offsetHours, offsetMins] = [Number(match[10] ?? 0), Number(match[11] ?? 0)];
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return invalid();
  if (hour > 23 || minute > 59 || second > 59 || offsetHours > 23 || offsetMins > 59) return invalid();
  const offsetMinutes = (match[9] === '-' ? -1 : 1) * (offsetHours * 60 + offsetMins);
  const moment = new Date(0);
  moment.setUTCFullYear(year, month - 1, day);
  moment.setUTCHours(hour, minute, second, millis);
  return new Date(moment.getTime() - offsetMinutes * 60_000);
}

/** Local "HH:MM" of a server timestamp; the empty text when it can't be read. */
export function timeHHMM(text: string | null | undefined): string {
  const moment = parseServerTime(text);
  if (Number.isNaN(moment.getTime())) return '';
  return `${String(moment.getHours()).padStart(2, '0')}:${String(moment.getMinutes()).padStart(2, '0')}`;
}
