import { useCallback, useEffect, useRef, useState } from 'react';
import { focusApi, type FocusSession, todayApi, type TodayView } from '../core/api';
import { loadErrorText, toastError, useLoadSequence, useServiceDay } from '../core/ui';

/**
 * The day view and today's focus sessions. Loads are numbered: only the newest
 * answer of the day view (and of the sessions) is applied, and a failure shows
 * the error state only while no view has ever been loaded (later failures are
 * only toasted). "Today" is the service's day of the view, never the device's:
 * the sessions are asked for once the view is known. When the service's day
 * moves past the day shown (its midnight, a check-in filed on its new day), the
 * day is read again.
 */
export function useTodayData() {
  const [view, setView] = useState<TodayView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [sessions, setSessions] = useState<FocusSession[]>([]);
  const beginLoad = useLoadSequence();
  const beginSessionsLoad = useLoadSequence();
  const loadedOnce = useRef(false);
  const shownDay = useRef<string | null>(null);

  const loadToday = useCallback(async () => {
    const current = beginLoad();
    try {
      const answer = await todayApi.view<TodayView>();
      if (!current()) return;
      loadedOnce.current = true;
      shownDay.current = answer.today;
      setView(answer);
      setError(null);
    } catch (failure) {
      toastError(failure);
      if (current() && !loadedOnce.current) setError(loadErrorText(failure));
    }
  }, [beginLoad]);

  const loadSessions = useCallback((day: string) => {
    const current = beginSessionsLoad();
    focusApi.list<FocusSession>(day, day).then((answer) => {
      if (current()) setSessions(answer.items);
    }, toastError);
  }, [beginSessionsLoad]);

  const reloadToday = useCallback(() => {
    void loadToday().then(() => {
      if (shownDay.current) loadSessions(shownDay.current);
    });
  }, [loadToday, loadSessions]);

  const retry = useCallback(() => {
    setError(null);
    reloadToday();
  }, [reloadToday]);

  // Only a change of the service's day reads again: a failing service is not asked in a loop.
  const serviceDay = useServiceDay();
  useEffect(() => {
    if (shownDay.current && serviceDay > shownDay.current) reloadToday();
  }, [serviceDay, reloadToday]);

  return { view, setView, error, sessions, loadToday, reloadToday, retry };
}
