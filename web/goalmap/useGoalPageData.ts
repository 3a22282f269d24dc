import { useCallback, useEffect, useRef, useState } from 'react';
import { goalApi, planApi, wishApi } from '../core/api';
import { toastError } from '../core/ui';
import type { Wish } from '../records/records';
import type { Plan } from '../today/records';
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

/** Detail requests in flight at once: a browser's connections to one host. */
export const DETAIL_REQUESTS_IN_FLIGHT = 6;

const failureText = (failure: unknown) => (failure instanceof Error ? failure.message : '加载失败');

/**
 * The goal page's data: goals, wishes and open plans together, then every goal's
 * links, a few requests at a time, applied in one batch. Loads are numbered; only
 * the newest may change the page.
 */
export function useGoalPageData() {
  const [data, setData] = useState<GoalPageData>({
    goals: [],
    linksByGoal: new Map(),
    wishes: [],
    openPlans: [],
    today: undefined,
    loading: true,
    error: null,
    loaded: false,
    settled: null,
  });
  const latest = useRef(0);

  const load = useCallback(async () => {
    const number = ++latest.current;
    const current = () => number === latest.current;
    setData((state) => ({ ...state, loading: true, error: null }));
    try {
      const [goalList, wishList, open] = await Promise.all([goalApi.list<Goal>(), wishApi.list<Wish>(), planApi.open<Plan>()]);
      if (!current()) return;
      const goals = goalList.items;
      const lists = { goals, wishes: wishList.items, openPlans: open.items, today: open.today || undefined };
      setData((state) => ({ ...state, ...lists, loaded: true }));
      const details = await mapInFlight(goals, DETAIL_REQUESTS_IN_FLIGHT, (goal) =>
        goalApi.detail<Goal>(goal.id).then(
          (detail) => [idText(goal.id), detail.links ?? []] as const,
          () => [idText(goal.id), []] as const,
        ),
      );
      if (!current()) return;
      const linksByGoal = new Map(details.map(([id, links]) => [id, [...links]]));
      setData((state) => ({ ...state, linksByGoal, settled: { ...lists, linksByGoal } }));
    } catch (failure) {
      if (!current()) return;
      setData((state) => ({ ...state, error: failureText(failure) }));
      toastError(failure);
    } finally {
      if (current()) setData((state) => ({ ...state, loading: false }));
    }
  }, []);

  useEffect(() => {
    void load();
    // A load still running when the page goes is dropped.
    return () => void (latest.current += 1);
  }, [load]);

  return { ...data, load };
}
