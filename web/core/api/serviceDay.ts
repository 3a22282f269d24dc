/*
 * The service's day as its newest answer named it: day views and plan lists
 * carry it. What this device keeps per day (the drafts of check-ins and
 * completions) follows the service's day, not the device's, which may be
 * another one (another zone, a wrong clock).
 */

const DAY = /^\d{4}-\d{2}-\d{2}$/;
let newest = '';

/** The service's day from its newest answer that named one; the empty text before any. */
export const lastServiceDay = (): string => newest;

/** Notes the service's day of an answer that carries one (`today`) and hands the answer on. */
export function noteServiceDay<T>(answer: T): T {
  const day = (answer as { today?: unknown } | null | undefined)?.today;
  if (typeof day === 'string' && DAY.test(day)) newest = day;
  return answer;
}
