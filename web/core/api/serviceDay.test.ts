import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useToday } from '../ui/useServiceDay';
import { todayApi } from './endpoints';
import { forgetServiceDay, lastServiceDay, learnServiceDay, nextServiceMidnight, noteServiceAnswered, noteServiceUnanswered } from './serviceDay';
import { watchServiceDay } from './serviceDayWatch';
import { nextMidnight, offsetsFor, sharedOffsets } from './serviceMidnight';

const at = (iso: string) => Date.parse(iso);

describe('the service\'s next midnight', () => {
  it.each([
    // Seen at 23:58 in Shanghai: no zone where it is still that day lies further east than UTC+8.
    { seen: [['2025-03-12', '2025-03-12T23:58:00+08:00']], next: '2025-03-13T00:00:00+08:00' },
    // Seen at noon: the day may end soonest on Kiritimati (UTC+14).
    { seen: [['2025-03-12', '2025-03-12T12:00:00+08:00']], next: '2025-03-13T00:00:00+14:00' },
    // A day on each side of a midnight pins the zone to the quarter hour: the next one comes a day later.
    {
      seen: [
        ['2025-03-12', '2025-03-12T23:59:40-08:00'],
        ['2025-03-13', '2025-03-13T00:00:20-08:00'],
      ],
      next: '2025-03-14T00:00:00-08:00',
    },
    // Nepal's quarter hours count too.
    {
      seen: [
        ['2025-03-12', '2025-03-12T23:59:50+05:45'],
        ['2025-03-13', '2025-03-13T00:00:10+05:45'],
      ],
      next: '2025-03-14T00:00:00+05:45',
    },
  ])('comes at $next', ({ seen, next }) => {
    const ranges = seen.map(([day, instant]) => offsetsFor(day, at(instant))!);
    const offsets = ranges.reduce((a, b) => sharedOffsets(a, b)!);
    const lastDay = seen[seen.length - 1][0];
    expect(new Date(nextMidnight(lastDay, offsets)).toISOString()).toBe(new Date(at(next)).toISOString());
  });

  it('is unknown while the device\'s clock is days away from the service\'s', () => {
    expect(offsetsFor('2025-03-12', at('2025-03-20T12:00:00Z'))).toBeNull();
    forgetServiceDay();
    learnServiceDay('2025-03-12', at('2025-03-20T12:00:00Z'));
    expect(nextServiceMidnight()).toBeNull();
  });
});

describe('watching the service\'s day', () => {
  let stop: () => void = () => {};
  let hidden = false;
  beforeEach(() => {
    hidden = false;
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => (hidden ? 'hidden' : 'visible'));
    vi.useFakeTimers();
  });
  afterEach(() => {
    stop();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  /** GET /today as the service answers it: the day is noted as the real call notes it. */
  const serviceAnswers = (day: string | Error) =>
    vi.spyOn(todayApi, 'view').mockImplementation(async () => {
      if (day instanceof Error) throw day;
      learnServiceDay(day);
      return { today: day };
    });

  it('asks at the service\'s midnight and takes its new day', async () => {
    vi.setSystemTime(at('2025-03-12T23:58:00+08:00'));
    learnServiceDay('2025-03-12');
    const view = serviceAnswers('2025-03-13');
    stop = watchServiceDay();
    await vi.advanceTimersByTimeAsync(119_000);
    expect(view).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(view).toHaveBeenCalledTimes(1);
    expect(lastServiceDay()).toBe('2025-03-13');
    // The zone is now known: the next ask is a day later.
    await vi.advanceTimersByTimeAsync(23 * 3600_000);
    expect(view).toHaveBeenCalledTimes(1);
  });

  it('a hidden window asks when it is shown again; a focus before the midnight asks nothing', async () => {
    vi.setSystemTime(at('2025-03-12T23:58:00+08:00'));
    learnServiceDay('2025-03-12');
    const view = serviceAnswers('2025-03-13');
    stop = watchServiceDay();
    window.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(0);
    expect(view).not.toHaveBeenCalled();
    hidden = true;
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(view).not.toHaveBeenCalled();
    hidden = false;
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(view).toHaveBeenCalledTimes(1);
    expect(lastServiceDay()).toBe('2025-03-13');
  });

  it('a device that slept through the midnight asks when its window is focused', async () => {
    vi.setSystemTime(at('2025-03-12T23:58:00+08:00'));
    learnServiceDay('2025-03-12');
    const view = serviceAnswers('2025-03-13');
    stop = watchServiceDay();
    // The clock jumps on; the timer has not come yet.
    vi.setSystemTime(at('2025-03-13T07:00:00+08:00'));
    window.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(0);
    expect(view).toHaveBeenCalledTimes(1);
  });

  it('without a day, once a request found no service, asks again and again with growing pauses, and at once when the service answers anything', async () => {
    vi.setSystemTime(at('2025-03-12T12:00:00+08:00'));
    const view = serviceAnswers(new Error('网络异常：Network Error'));
    stop = watchServiceDay();
    const asksAfter = async (ms: number) => {
      await vi.advanceTimersByTimeAsync(ms);
      return view.mock.calls.length;
    };
    // The page's own loads are on their way: they bring the day.
    expect(await asksAfter(20_000)).toBe(0);
    noteServiceUnanswered();
    expect(await asksAfter(4_999)).toBe(0);
    expect(await asksAfter(1)).toBe(1);
    expect(await asksAfter(9_999)).toBe(1);
    expect(await asksAfter(1)).toBe(2);
    expect(await asksAfter(20_000)).toBe(3);
    expect(await asksAfter(30_000)).toBe(4);
    expect(await asksAfter(30_000)).toBe(5);

    view.mockClear();
    serviceAnswers('2025-03-12');
    noteServiceAnswered();
    await vi.advanceTimersByTimeAsync(0);
    expect(todayApi.view).toHaveBeenCalledTimes(1);
    expect(lastServiceDay()).toBe('2025-03-12');
  });

  it('stops asking once nothing watches', async () => {
    vi.setSystemTime(at('2025-03-12T23:58:00+08:00'));
    learnServiceDay('2025-03-12');
    const view = serviceAnswers('2025-03-13');
    const stopOne = watchServiceDay();
    stop = watchServiceDay();
    stopOne();
    stopOne();
    await vi.advanceTimersByTimeAsync(3 * 60_000);
    expect(view).toHaveBeenCalledTimes(1);
    stop();
    await vi.advanceTimersByTimeAsync(2 * 86_400_000);
    window.dispatchEvent(new Event('focus'));
    expect(view).toHaveBeenCalledTimes(1);
  });
});

describe('useToday', () => {
  afterEach(() => vi.useRealTimers());

  it('is the later of the page\'s day and the service\'s, else the device\'s', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 2, 14, 9));
    const { result, rerender } = renderHook(({ given }) => useToday(given), { initialProps: { given: '' } });
    expect(result.current).toBe('2025-03-14');
    act(() => learnServiceDay('2025-03-12'));
    expect(result.current).toBe('2025-03-12');
    rerender({ given: '2025-03-11' });
    expect(result.current).toBe('2025-03-12');
    act(() => learnServiceDay('2025-03-13'));
    expect(result.current).toBe('2025-03-13');
  });
});
