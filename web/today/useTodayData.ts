import { useCallback, useEffect, useRef, useState } from 'react';
import { focusApi, todayApi } from '../core/api';
import { toastError } from '../core/ui';
import { todayLocal } from '../core/utils';
import { loadErrorText } from '../analytics/pageKit';
import type { FocusSession, TodayView } from './records';

/**
 * The day view and today's focus sessions. Loads are numbered: only the newest
 * answer of the day view is applied, and a failure shows the error state only
 * while no view has ever been loaded (later failures are only toasted).
 */
export function useTodayData() {
  const [view, setView] = useState<TodayView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [sessions, setSessions] = useState<FocusSession[]>([]);
  const requests = useRef(0);
  const loadedOnce = useRef(false);

  useEffect(
    () => () => {
      requests.current += 1;
    },
    [],
  );

  const loadToday = useCallback(async () => {
    requests.current += 1;
    const mine = requests.current;
    try {
      const answer = await todayApi.view<TodayView>();
      if (mine !== requests.current) return;
      loadedOnce.current = true;
      setView(answer);
      setError(null);
    } catch (failure) {
      toastError(failure);
      if (mine === requests.current && !loadedOnce.current) setError(loadErrorText(failure));
    }
  }, []);

  const reloadToday = useCallback(() => {
    void loadToday();
    const day = todayLocal();
    focusApi.list<FocusSession>(day, day).then((answer) => setSessions(answer.items), toastError);
  }, [loadToday]);

  const retry = useCallback(() => {
    setError(null);
    reloadToday();
  }, [reloadToday]);

  return { view, setView, error, sessions, loadToday, reloadToday, retry };
}
