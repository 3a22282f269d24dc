import { useCallback, useEffect, useRef, useState } from 'react';
import { goalApi, type Plan, planApi, type Wish, wishApi } from '../core/api';
import { tokenStore } from '../core/env';
import { toastError } from '../core/ui';
import { idText, type Goal, type GoalLink } from './goals';
import { mapInFlight } from './inFlight';

/** What the goal map is drawn from. */
export interface GoalMapData {
  goals: Goal[];
  linksByGoal: Map<string, GoalLink[]>;
  wishes: Wish[];
  openPlans: Plan[];
  /** The service's today, from the open plans' answer. */
  today: string | undefined;
  /** Goals whose links could not be loaded: what they link is unknown, not nothing. */
  unknownLinks: ReadonlySet<string>;
}

export interface GoalPageData extends GoalMapData {
  loading: boolean;
  error: string | null;
  /** A goal list has been answered: from then on an empty list means the account has no goals. */
  loaded: boolean;
  /**
   * The newest load whose goals' links have all been answered (null before the first).
   * The map draws this one, so that a graph is laid out once it has settled, not once
   * for the goals and again when their links arrive.
   */
  settled: GoalMapData | null;
}

/**
 * Detail requests in flight at once. A browser opens six connections to one host; with
 * more asked for, the next request already waits in the browser when a connection frees
 * up, instead of that connection idling until the page has handled the answer and asked
 * again (in the shell that handling took about as long as the request). Still few enough
 * that asking for them is a short task.
 */
export const DETAIL_REQUESTS_IN_FLIGHT = 16;

/** A goal whose links failed to load is asked again once by itself after this long. */
export const LINKS_RETRY_MS = 3000;

const NONE: ReadonlySet<string> = new Set();

/** Every goal's links, a few requests at a time; the goals whose request failed come back apart. */
async function loadLinks(goals: readonly Goal[], known: ReadonlyMap<string, GoalLink[]> = new Map()) {
  const answers = await mapInFlight(goals, DETAIL_REQUESTS_IN_FLIGHT, (goal) =>
    goalApi.detail<Goal>(goal.id).then(
      (detail) => [idText(goal.id), detail.links ?? []] as const,
      () => [idText(goal.id), null] as const,
    ),
  );
  const linksByGoal = new Map(known);
  const unknownLinks = new Set<string>();
  for (const [id, links] of answers) {
    if (links) linksByGoal.set(id, [...links]);
    else {
      linksByGoal.delete(id);
      unknownLinks.add(id);
    }
  }
  return { linksByGoal, unknownLinks };
}

/**
 * The last settled map of this window and the sign-in it was loaded under: opening the
 * page again draws it at once and refreshes it in the background.
 */
let lastSettled: { token: string | null; data: GoalMapData } | null = null;

const rememberedMap = (): GoalMapData | null => {
  const token = tokenStore.get();
  return token && lastSettled?.token === token ? lastSettled.data : null;
};

/** The same map drawn from the same answers: keeping the old one changes nothing on screen. */
const sameMap = (a: GoalMapData, b: GoalMapData) =>
  a.today === b.today &&
  JSON.stringify([a.goals, a.wishes, a.openPlans, [...a.linksByGoal], [...a.unknownLinks]]) ===
    JSON.stringify([b.goals, b.wishes, b.openPlans, [...b.linksByGoal], [...b.unknownLinks]]);

/** The newly settled map, or the one shown when nothing changed; remembered for the next opening. */
function settle(shown: GoalMapData | null, next: GoalMapData): GoalMapData {
  const settled = shown && sameMap(shown, next) ? shown : next;
  lastSettled = { token: tokenStore.get(), data: settled };
  return settled;
}

const failureText = (failure: unknown) => (failure instanceof Error ? failure.message : '加载失败');

/**
 * The goal page's data: goals, wishes and open plans together, then every goal's
 * links, a few requests at a time, applied in one batch. Loads are numbered; only
 * the newest may change the page.
 */
export function useGoalPageData() {
  const [data, setData] = useState<GoalPageData>(() => {
    const known = rememberedMap();
    return known
      ? { ...known, loading: true, error: null, loaded: true, settled: known }
      : {
          goals: [],
          linksByGoal: new Map(),
          wishes: [],
          openPlans: [],
          today: undefined,
          unknownLinks: NONE,
          loading: true,
          error: null,
          loaded: false,
          settled: null,
        };
  });
  const latest = useRef(0);
  const retryTimer = useRef(0);

  /** Asks again for the links of the goals whose links are unknown, and shows what comes. */
  const retryLinks = useCallback(async (number: number, shown: GoalMapData) => {
    const current = () => number === latest.current;
    const missing = shown.goals.filter((goal) => shown.unknownLinks.has(idText(goal.id)));
    if (!missing.length || !current()) return;
    setData((state) => ({ ...state, loading: true }));
    const { linksByGoal, unknownLinks } = await loadLinks(missing, shown.linksByGoal);
    if (!current()) return;
    const settled = { ...shown, linksByGoal, unknownLinks };
    setData((state) => ({ ...state, linksByGoal, unknownLinks, settled: settle(state.settled, settled), loading: false }));
    return settled;
  }, []);

  const load = useCallback(async () => {
    const number = ++latest.current;
    const current = () => number === latest.current;
    window.clearTimeout(retryTimer.current);
    setData((state) => ({ ...state, loading: true, error: null }));
    try {
      const [goalList, wishList, open] = await Promise.all([goalApi.list<Goal>(), wishApi.list<Wish>(), planApi.open<Plan>()]);
      if (!current()) return;
      const goals = goalList.items;
      const lists = { goals, wishes: wishList.items, openPlans: open.items, today: open.today || undefined };
      setData((state) => ({ ...state, ...lists, loaded: true }));
      const { linksByGoal, unknownLinks } = await loadLinks(goals);
      if (!current()) return;
      const settled = { ...lists, linksByGoal, unknownLinks };
      setData((state) => ({ ...state, linksByGoal, unknownLinks, settled: settle(state.settled, settled) }));
      // A goal whose links failed (a passing fault, say) is asked again once by itself.
      if (unknownLinks.size) retryTimer.current = window.setTimeout(() => void retryLinks(number, settled), LINKS_RETRY_MS);
    } catch (failure) {
      if (!current()) return;
      setData((state) => ({ ...state, error: failureText(failure) }));
      toastError(failure);
    } finally {
      if (current()) setData((state) => ({ ...state, loading: false }));
    }
  }, [retryLinks]);

  /** The 重试 of the goals whose links are unknown. */
  const retry = useCallback(() => {
    window.clearTimeout(retryTimer.current);
    if (data.settled) void retryLinks(latest.current, data.settled);
  }, [data.settled, retryLinks]);

  // Goals change elsewhere too (another tab, the phone): coming back to the page reads them again.
  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState === 'visible') void load();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => document.removeEventListener('visibilitychange', onVisible);
  }, [load]);

  useEffect(() => {
    void load();
    // A load still running when the page goes is dropped.
    return () => {
      latest.current += 1;
      window.clearTimeout(retryTimer.current);
    };
  }, [load]);

  return { ...data, load, retryLinks: retry };
}
