import { useEffect, useState } from 'react';
import { focusApi, statsApi, type RecordId } from '../api';
import { fetchRangeMinutes } from '../utils';

/*
 * The user's level: experience points from a year of check-ins, perfect days,
 * focus minutes and current streaks, climbing ten titled levels. It is
 * computed once per signed-in user and page load, and shared by every asker.
 */

export const LEVEL_TITLES: readonly string[] = [
  '萌新起步',
  '习惯萌芽',
  '自律学徒',
  '节奏掌控',
  '坚持行者',
  '时间舵手',
  '效率匠人',
  '自律大师',
  '时间掌控者',
  '人生掌舵',
];
export const MAX_LEVEL = LEVEL_TITLES.length;
export const MAX_LEVEL_TITLE = '已满级';

/** The XP that leaving level `level` takes. */
export const levelNeed = (level: number) => 200 + (level - 1) * 100;

export interface LevelInput {
  totalDone: number;
  perfectDays: number;
  focusMinutes: number;
  currentStreak: number;
}

export interface LevelInfo {
  level: number;
  title: string;
  xp: number;
  xpInLevel: number;
  xpForLevel: number;
  /** 0..1 */
  progress: number;
  nextTitle: string;
}

export function computeLevel({ totalDone, perfectDays, focusMinutes, currentStreak }: LevelInput): LevelInfo {
  const xp = totalDone * 2 + perfectDays * 15 + Math.floor(focusMinutes / 10) + currentStreak;
  let level = 1;
  let rest = xp;
  while (level < MAX_LEVEL && rest >= levelNeed(level)) {
    rest -= levelNeed(level);
    level += 1;
  }
  const title = LEVEL_TITLES[level - 1];
  const need = levelNeed(level);
  if (level === MAX_LEVEL) return { level, title, xp, xpInLevel: need, xpForLevel: need, progress: 1, nextTitle: MAX_LEVEL_TITLE };
  return { level, title, xp, xpInLevel: rest, xpForLevel: need, progress: rest / need, nextTitle: LEVEL_TITLES[level] };
}

/** The statistics of the last twelve months, as the level and the account page ask for them. */
export const yearOfStats = <T>() => statsApi.view<T>('month', undefined, 12);

interface LevelStats {
  range_start: string;
  range_end: string;
  summary: { total_done: number; perfect_days: number; total_current_streak: number };
}

function isLevelStats(answer: unknown): answer is LevelStats {
  const stats = answer as Partial<LevelStats> | null;
  const summary = stats?.summary;
  return (
    typeof stats?.range_start === 'string' &&
    typeof stats.range_end === 'string' &&
    typeof summary?.total_done === 'number' &&
    typeof summary.perfect_days === 'number' &&
    typeof summary.total_current_streak === 'number'
  );
}

let cached: { userId: RecordId; info: LevelInfo } | null = null;
let inFlight: { userId: RecordId; result: Promise<LevelInfo | null> } | null = null;

async function loadLevel(userId: RecordId): Promise<LevelInfo | null> {
  try {
    const stats = await yearOfStats<unknown>();
    if (!isLevelStats(stats)) return null;
    // Windows whose request fails are left out: they lower the focus XP, never fail the level.
    const focus = await fetchRangeMinutes(focusApi.list, stats.range_start, stats.range_end);
    const info = computeLevel({
      totalDone: stats.summary.total_done,
      perfectDays: stats.summary.perfect_days,
      focusMinutes: focus.minutes,
      currentStreak: stats.summary.total_current_streak,
    });
    cached = { userId, info };
    return info;
  } catch {
    return null;
  }
}

/** The user's level: the remembered one, the load already under way for the user, or a new load. */
export function requestLevel(userId: RecordId): Promise<LevelInfo | null> {
  if (cached?.userId === userId) return Promise.resolve(cached.info);
  if (inFlight?.userId === userId) return inFlight.result;
  const result = loadLevel(userId).finally(() => {
    if (inFlight?.result === result) inFlight = null;
  });
  inFlight = { userId, result };
  return result;
}

/** The level of the user, or null while there is none (no user, still loading, or failed). */
export function useLevel(userId: RecordId | null | undefined): LevelInfo | null {
  const [answer, setAnswer] = useState(() => (userId != null && cached?.userId === userId ? cached : null));
  useEffect(() => {
    if (userId == null) return;
    let live = true;
    void requestLevel(userId).then((info) => {
      if (live && info) setAnswer({ userId, info });
    });
    return () => {
      live = false;
    };
  }, [userId]);
  return answer !== null && answer.userId === userId ? answer.info : null;
}
