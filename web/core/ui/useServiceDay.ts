import { useEffect, useSyncExternalStore } from 'react';
import { lastServiceDay, subscribeServiceDay, watchServiceDay } from '../api';
import { laterDay, todayLocal } from '../utils';

/**
 * The service's day, kept current while the component is mounted: the day
 * moves on at the service's midnight and when the window comes back after it;
 * the empty text while the service has named none.
 */
export function useServiceDay(): string {
  useEffect(() => watchServiceDay(), []);
  return useSyncExternalStore(subscribeServiceDay, lastServiceDay);
}

/**
 * "Today" for what a page shows and files: the later of the day it was given
 * (its own answer's) and the service's current day, so a page or form left
 * open over the service's midnight moves on; the device's day while neither
 * is known.
 */
export function useToday(given = ''): string {
  const serviceDay = useServiceDay();
  return laterDay(given, serviceDay) || todayLocal();
}
