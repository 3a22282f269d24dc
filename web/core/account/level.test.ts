import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { computeLevel } from './level';
import { deferred } from '../testing';

const xpOnly = (xp: number) => computeLevel({ totalDone: 0, perfectDays: 0, focusMinutes: 0, currentStreak: xp });

describe('computeLevel', () => {
  it.each([
    [0, 1, '萌新起步', 0, 200, '习惯萌芽'],
    [199, 1, '萌新起步', 199, 200, '习惯萌芽'],
    [200, 2, '习惯萌芽', 0, 300, '自律学徒'],
    [5399, 9, '时间掌控者', 999, 1000, '人生掌舵'],
    [5400, 10, '人生掌舵', 1100, 1100, '已满级'],
    [99999, 10, '人生掌舵', 1100, 1100, '已满级'],
  ])('%i XP: level %i %s, %i of %i, next %s', (xp, level, title, xpInLevel, xpForLevel, nextTitle) => {
    expect(xpOnly(xp)).toEqual({ level, title, xp, xpInLevel, xpForLevel, progress: xpInLevel / xpForLevel, nextTitle });
  });

  it('weighs check-ins, perfect days, whole ten focus minutes and streaks', () => {
    expect(computeLevel({ totalDone: 10, perfectDays: 2, focusMinutes: 95, currentStreak: 3 }).xp).toBe(20 + 30 + 9 + 3);
  });
});

describe('useLevel', () => {
  const STATS = {
    range_start: '2025-04-01',
    range_end: '2026-03-14',
    summary: { total_done: 100, perfect_days: 0, total_current_streak: 0, best_streak: 4 },
  };
  let api: typeof import('../api');
  let level: typeof import('./level');

  beforeEach(async () => {
    vi.resetModules();
    api = await import('../api');
    level = await import('./level');
  });
  afterEach(() => vi.restoreAllMocks());

  it('computes once for two askers of the same user; one failed focus window lowers the XP silently', async () => {
    const stats = deferred<unknown>();
    const view = vi.spyOn(api.statsApi, 'view').mockReturnValue(stats.promise);
    let window = 0;
    const list = vi.spyOn(api.focusApi, 'list').mockImplementation(async () => {
      window += 1;
      if (window === 2) throw new Error('timeout');
      return { total_minutes: 100, items: [] };
    });
    const bar = renderHook(() => level.useLevel(1));
    const page = renderHook(() => level.useLevel(1));
    expect(bar.result.current).toBeNull();
    await act(async () => stats.resolve(STATS));
    expect(view).toHaveBeenCalledOnce();
    expect(view).toHaveBeenCalledWith('month', undefined, 12);
    const windows = list.mock.calls.length;
    expect(windows).toBeGreaterThan(2);
    // 200 XP of check-ins, 10 XP for every window but the failed one.
    expect(bar.result.current?.xp).toBe(200 + 10 * (windows - 1));
    expect(page.result.current).toEqual(bar.result.current);
    // A later asker gets the remembered level at once.
    expect(renderHook(() => level.useLevel(1)).result.current).toEqual(bar.result.current);
    expect(view).toHaveBeenCalledOnce();
  });

  it.each([
    ['a failed statistics request', () => Promise.reject(new Error('down'))],
    ['an answer without the summary', () => Promise.resolve({ range_start: '2025-04-01', range_end: '2026-03-14' })],
  ])('%s gives nothing, and the next asker tries again', async (_name, firstAnswer) => {
    const view = vi.spyOn(api.statsApi, 'view').mockImplementationOnce(firstAnswer).mockResolvedValue(STATS);
    vi.spyOn(api.focusApi, 'list').mockResolvedValue({ total_minutes: 0, items: [] });
    const first = renderHook(() => level.useLevel(1));
    await act(async () => {});
    expect(first.result.current).toBeNull();
    const second = renderHook(() => level.useLevel(1));
    await act(async () => {});
    expect(second.result.current?.xp).toBe(200);
    expect(view).toHaveBeenCalledTimes(2);
  });

  it('never shows an earlier user\'s level for a new one', async () => {
    const second = deferred<unknown>();
    vi.spyOn(api.statsApi, 'view').mockResolvedValueOnce(STATS).mockReturnValueOnce(second.promise);
    vi.spyOn(api.focusApi, 'list').mockResolvedValue({ total_minutes: 0, items: [] });
    const hook = renderHook(({ id }) => level.useLevel(id), { initialProps: { id: 'a' as string | undefined } });
    await act(async () => {});
    expect(hook.result.current?.level).toBe(2);
    hook.rerender({ id: undefined });
    expect(hook.result.current).toBeNull();
    hook.rerender({ id: 'b' });
    expect(hook.result.current).toBeNull();
    await act(async () => second.resolve({ ...STATS, summary: { ...STATS.summary, total_done: 300 } }));
    expect(hook.result.current?.xp).toBe(600);
    expect(hook.result.current?.level).toBe(3);
  });
});
