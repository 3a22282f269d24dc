import { useCallback, useEffect, useRef, useState } from 'react';
import { focusApi, type FocusSession, todayApi, type TodayView } from '../core/api';
import { loadErrorText, toastError } from '../core/ui';

/**
 * The day view and today's focus sessions. Loads are numbered: only the newest
 * answer of the day view (and of the sessions) is applied, and a failure shows
 * the error state only while no view has ever been loaded (later failures are
 * only toasted). "Today" is the service's day of the view, never the device's:
 * the sessions are asked for once the view is known.
 */
export function useTodayData() {
  const [view, setView] = useState<TodayView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [sessions, setSessions] = useState<FocusSession[]>([]);
  const requests = useRef(0);
  const sessionRequests = useRef(0);
  const loadedOnce = useRef(false);
  const shownDay = useRef<string | null>(null);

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
      shownDay.current = answer.today;
      setView(answer);
      setError(null);
    } catch (failure) {
      toastError(failure);
      if (mine === requests.current && !loadedOnce.current) setError(loadErrorText(failure));
    }
  }, []);

  const loadSessions = useCallback((day: string) => {
    sessionRequests.current += 1;
    const mine = sessionRequests.current;
    focusApi.list<FocusSession>(day, day).then((answer) => {
      if (mine === sessionRequests.current) setSessions(answer.items);
    }, toastError);
  }, []);

  const reloadToday = useCallback(() => {
    void loadToday().then(() => {
      if (shownDay.current) loadSessions(shownDay.current);
    });
  }, [loadToday, loadSessions]);

  const retry = useCallback(() => {
    setError(null);
    reloadToday();
  }, [reloadToday]);

  return { view, setView, error, sessions, loadToday, reloadToday, retry };
}
