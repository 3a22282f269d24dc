import { RANGE_WINDOW_DAYS, splitRange } from './days';

interface Identified {
  id: unknown;
}

export interface ItemsPage<T extends Identified> {
  items: T[];
}

export interface MinutesPage<T extends Identified> extends ItemsPage<T> {
  total_minutes: number;
}

/** A list request over one window of days (`focusApi.list`, `planApi.list`). */
export type RangeList<A> = (start: string, end: string) => Promise<A>;

/** Every window's answer, in window order; a window whose request fails is left out. */
async function fetchWindows<A>(list: RangeList<A>, start: string, end: string): Promise<A[]> {
  const requests = splitRange(start, end, RANGE_WINDOW_DAYS).map(
    (window) => new Promise<A>((resolve) => resolve(list(window.start, window.end))),
  );
  const settled = await Promise.allSettled(requests);
  return settled.flatMap((result) => (result.status === 'fulfilled' ? [result.value] : []));
}

/** The items of all answers, keeping only the first item seen for each id. */
function mergeItems<T extends Identified>(answers: ItemsPage<T>[]): T[] {
  const seen = new Set<unknown>();
  const merged: T[] = [];
  for (const item of answers.flatMap((answer) => answer.items ?? [])) {
    if (seen.has(item.id)) continue;
    seen.add(item.id);
    merged.push(item);
  }
  return merged;
}

/** Minutes summed and items merged over a range longer than one request may cover. */
export async function fetchRangeMinutes<T extends Identified>(
  list: RangeList<MinutesPage<T>>,
  start: string,
  end: string,
): Promise<{ minutes: number; items: T[] }> {
  const answers = await fetchWindows(list, start, end);
  const minutes = answers.reduce((sum, answer) => sum + (answer.total_minutes ?? 0), 0);
  return { minutes, items: mergeItems(answers) };
}

/** Items merged over a range longer than one request may cover. */
export async function fetchRangeItems<T extends Identified>(
  list: RangeList<ItemsPage<T>>,
  start: string,
  end: string,
): Promise<T[]> {
  return mergeItems(await fetchWindows(list, start, end));
}
