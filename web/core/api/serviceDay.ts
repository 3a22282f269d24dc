/*
 * The service's day as its newest answer named it: day views, plan, goal,
 * note and countdown lists and check-ins carry it. What this device shows and
 * files as "today" follows the service's day, not the device's, which may be
 * another one (another zone, a wrong clock). Beside the day the store keeps
 * what the answers tell about the service's midnight (`serviceMidnight`), so
 * that a watcher can ask again when the next day may have begun.
 */
import { nextMidnight, offsetsFor, sharedOffsets, type OffsetRange } from './serviceMidnight';

/** Whether a value is a day text as the service writes it. */
export const isDay = (value: unknown): value is string => typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value);

interface Known {
  day: string;
  /** The device's instant of the answer that named the day. */
  at: number;
  /** The service's possible offsets from UTC; null while the device's clock does not fit the answers. */
  offsets: OffsetRange | null;
}

let known: Known | null = null;
const dayListeners = new Set<() => void>();
/** Told `true` on every answer of the service and every day it names, `false` when a request found no working service. */
const answerListeners = new Set<(answered: boolean) => void>();

/** The service's day from its newest answer that named one; the empty text before any. */
export const lastServiceDay = (): string => known?.day ?? '';

/** What is known of the service's day: its day, when it was named and its possible offsets. */
export const serviceDayState = (): Readonly<Known> | null => known;

/** Takes a day the service named at the device's instant `at`. */
export function learnServiceDay(day: string, at: number = Date.now()): void {
  const offsets = offsetsFor(day, at);
  const shared = offsets && known?.offsets ? sharedOffsets(known.offsets, offsets) : null;
  const changed = known?.day !== day;
  // Answers that contradict the ones before (the device's clock was set) start the count afresh.
  known = { day, at, offsets: shared ?? offsets };
  if (changed) dayListeners.forEach((listener) => listener());
  answerListeners.forEach((listener) => listener(true));
}

/** Notes the service's day of an answer that carries one (`today`) and hands the answer on. */
export function noteServiceDay<T>(answer: T): T {
  const day = (answer as { today?: unknown } | null | undefined)?.today;
  if (isDay(day)) learnServiceDay(day);
  return answer;
}

/** The device's instant from which the service's next day may have begun; null when unknown. */
export function nextServiceMidnight(): number | null {
  return known?.offsets ? nextMidnight(known.day, known.offsets) : null;
}

/** Calls `listener` whenever the service's day changes; answers the unsubscribe. */
export function subscribeServiceDay(listener: () => void): () => void {
  dayListeners.add(listener);
  return () => dayListeners.delete(listener);
}

/** Calls `listener(true)` on every answer of the service that succeeded and every day it names, `listener(false)` when a request found no working service. */
export function subscribeServiceAnswers(listener: (answered: boolean) => void): () => void {
  answerListeners.add(listener);
  return () => answerListeners.delete(listener);
}

/** Notes the day a check-in answer was filed under. */
export function noteCheckInDay<T>(answer: T): T {
  const day = (answer as { check_in?: { day?: unknown } } | null | undefined)?.check_in?.day;
  if (isDay(day)) learnServiceDay(day);
  return answer;
}

/** Any answer that succeeded: the service is reachable. */
export function noteServiceAnswered(): void {
  answerListeners.forEach((listener) => listener(true));
}

/** A request that got no answer, or the service's own failure (5xx). */
export function noteServiceUnanswered(): void {
  answerListeners.forEach((listener) => listener(false));
}

/** Forgets the day (tests start from nothing known). */
export function forgetServiceDay(): void {
  known = null;
  dayListeners.forEach((listener) => listener());
}
