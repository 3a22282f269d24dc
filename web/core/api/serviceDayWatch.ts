/*
 * Keeps the service's day current while some page shows or files on "today":
 * asks the service again (GET /today) when its next day may have begun, when
 * the window is shown or focused again after that moment, and, once a request
 * found no working service while no day is known (or an ask failed), again
 * and again with growing pauses and at once when any answer shows the service
 * reachable. While no request has failed the pages' own loads bring the day.
 * Every page that watches shares one watcher; it stops when the last page
 * stops watching.
 */
import { todayApi } from './endpoints';
import { isDay, lastServiceDay, nextServiceMidnight, serviceDayState, subscribeServiceAnswers } from './serviceDay';

/** After the service's midnight: a moment more, for clocks that stand a little apart. */
const PAST_MIDNIGHT_MS = 1_000;
/** The shortest pause between two asks that name the same day. */
const MIN_PAUSE_MS = 10_000;
/** While the device's clock does not fit the service's answers: ask every quarter hour. */
const UNFITTED_PAUSE_MS = 15 * 60_000;
/** Pauses after failed requests: 5 s, doubling up to 30 s; without a day and without failures, 30 s. */
const RETRY_FIRST_MS = 5_000;
const RETRY_LONGEST_MS = 30_000;
/** A timer never waits longer than this before it looks at the clock again (the device's clock may be set meanwhile). */
const LONGEST_TIMER_MS = 60 * 60_000;

/** The service's day asked afresh (GET /today); the empty text when the service does not answer. */
export function askServiceDay(): Promise<string> {
  return todayApi.view<{ today?: unknown } | null>().then(
    (view) => (isDay(view?.today) ? view.today : ''),
    () => '',
  );
}

let watchers = 0;
let timer: ReturnType<typeof setTimeout> | undefined;
let asking = false;
let failures = 0;
/** Since when the service has not answered an ask: the start of watching, or the last failed ask. */
let waitingSince = 0;
let stopListening: (() => void) | null = null;

const isHidden = () => typeof document !== 'undefined' && document.visibilityState === 'hidden';

/** The device's instant at which the service should be asked again. */
export function nextAskAt(): number {
  const state = serviceDayState();
  if (failures > 0) return waitingSince + Math.min(RETRY_LONGEST_MS, RETRY_FIRST_MS * 2 ** (failures - 1));
  if (!state) return waitingSince + RETRY_LONGEST_MS;
  const midnight = nextServiceMidnight();
  if (midnight === null) return state.at + UNFITTED_PAUSE_MS;
  return Math.max(midnight + PAST_MIDNIGHT_MS, state.at + MIN_PAUSE_MS);
}

function ask(): void {
  if (asking || watchers === 0) return;
  asking = true;
  clearTimeout(timer);
  todayApi.view().then(
    () => {
      failures = 0;
    },
    () => {
      failures += 1;
      waitingSince = Date.now();
    },
  ).finally(() => {
    asking = false;
    schedule();
  });
}

function schedule(): void {
  clearTimeout(timer);
  if (watchers === 0 || asking) return;
  const wait = nextAskAt() - Date.now();
  timer = setTimeout(wait > LONGEST_TIMER_MS ? schedule : askUnlessHidden, Math.max(0, Math.min(wait, LONGEST_TIMER_MS)));
}

/** A hidden window asks once it is shown again. */
function askUnlessHidden(): void {
  if (!isHidden()) ask();
}

/** Shown or focused again, back online: ask when an ask is due (timers of a sleeping device come late). */
function askWhenDue(): void {
  if (isHidden()) return;
  if (Date.now() >= nextAskAt()) ask();
  else schedule();
}

/**
 * An answer of the service after failed requests: ask at once while no day is
 * known. A request that found no service while no day is known starts the
 * retries.
 */
function onAnswer(answered: boolean): void {
  if (!answered) {
    if (lastServiceDay() || failures > 0) return;
    failures = 1;
    waitingSince = Date.now();
  } else if (failures > 0) {
    failures = 0;
    if (!lastServiceDay()) {
      ask();
      return;
    }
  }
  schedule();
}

function listen(): () => void {
  const unsubscribe = subscribeServiceAnswers(onAnswer);
  window.addEventListener('focus', askWhenDue);
  window.addEventListener('online', askWhenDue);
  document.addEventListener('visibilitychange', askWhenDue);
  return () => {
    unsubscribe();
    window.removeEventListener('focus', askWhenDue);
    window.removeEventListener('online', askWhenDue);
    document.removeEventListener('visibilitychange', askWhenDue);
  };
}

/** Starts watching the service's day; answers the stop. */
export function watchServiceDay(): () => void {
  watchers += 1;
  if (watchers === 1) {
    waitingSince = Date.now();
    stopListening = listen();
    schedule();
  }
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    watchers -= 1;
    if (watchers > 0) return;
    clearTimeout(timer);
    stopListening?.();
    stopListening = null;
    failures = 0;
  };
}
