import { act, fireEvent, render, renderHook, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, checkInApi, type CheckInResult, focusApi, type FocusSession, learnServiceDay, todayApi, type TodayView } from '../core/api';
import { makeItem, makeView } from '../testing/day';
import { useTodayData } from './useTodayData';
import { useCheckIn } from './useCheckIn';
import { todayLocal } from '../core/utils';
import ExecutionPage from './ExecutionPage';
import { focusSession } from './focus/focusSession';
import { deferred } from '../core/testing';

vi.mock('./pieEcharts', () => ({ echarts: {} }));
vi.mock('echarts-for-react/esm/core', () => ({ default: () => <div data-testid="donut" /> }));

let reducedMotion = true;
beforeEach(() => {
  reducedMotion = true;
  localStorage.clear();
  document.getElementById('dash-toast-host')?.remove();
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: query.includes('reduced-motion') && reducedMotion,
    addEventListener: () => {},
    removeEventListener: () => {},
  }));
  vi.spyOn(focusApi, 'list').mockResolvedValue({ total_minutes: 0, items: [] });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const habitCounter = () => screen.getByText('习惯完成率').closest('.stat')!.querySelector('.stat__sub')!.textContent;
const toasts = () => document.getElementById('dash-toast-host')?.textContent ?? '';

async function renderPage(view: TodayView) {
  vi.spyOn(todayApi, 'view').mockResolvedValue(view);
  render(
    <MemoryRouter>
      <ExecutionPage />
    </MemoryRouter>,
  );
  await screen.findByText('今日习惯');
}

const habitCard = () => screen.getByRole('region', { name: '今日习惯' });
const showHabitList = () => fireEvent.click(within(habitCard()).getByRole('button', { name: '切换到待打卡明细' }));

describe('loading the day', () => {
  it.each([
    { name: 'a saved period reads the day again', recovered: { id: 's9' }, loads: 2, toast: '' },
    { name: 'nothing to save leaves the day as loaded', recovered: null, loads: 1, toast: '' },
    { name: 'a failed recovery is only toasted', recovered: new ApiError('服务器繁忙，请稍后重试', 503), loads: 1, toast: '服务器繁忙，请稍后重试' },
  ])('shows the day before the recovery of lost periods ends: $name', async ({ recovered, loads, toast }) => {
    const recovery = deferred<FocusSession | null>();
    vi.spyOn(focusSession, 'recoverPending').mockReturnValue(recovery.promise);
    await renderPage(makeView());
    expect(todayApi.view).toHaveBeenCalledTimes(1);
    await act(async () => (recovered instanceof Error ? recovery.reject(recovered) : recovery.resolve(recovered as FocusSession | null)));
    await waitFor(() => expect(todayApi.view).toHaveBeenCalledTimes(loads));
    expect(toasts()).toContain(toast);
  });

  it('applies only the newest answer: an older late failure neither shows the error nor replaces the day', async () => {
    const first = deferred<TodayView>();
    const second = deferred<TodayView>();
    vi.spyOn(todayApi, 'view').mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { result } = renderHook(() => useTodayData());
    act(() => {
      void result.current.loadToday();
      void result.current.loadToday();
    });
    await act(async () => second.resolve(makeView({ today: '2026-03-15' })));
    await act(async () => first.reject(new ApiError('网络开小差了', 0)));
    expect(result.current.view?.today).toBe('2026-03-15');
    expect(result.current.error).toBeNull();
    expect(toasts()).toContain('网络开小差了');
  });

  it.each([
    ['an error with a message', new ApiError('服务暂时不可用', 503), '服务暂时不可用'],
    ['a failure that is no error object', 'down', '加载失败，请稍后重试'],
  ])('shows %s before any day, and 重试 loads again', async (_name, failure, text) => {
    vi.spyOn(todayApi, 'view').mockRejectedValueOnce(failure).mockResolvedValueOnce(makeView());
    render(
      <MemoryRouter>
        <ExecutionPage />
      </MemoryRouter>,
    );
    const retry = await screen.findByRole('button', { name: '重试' });
    expect(retry.parentElement).toHaveTextContent(text);
    fireEvent.click(retry);
    expect(await screen.findByText('今日习惯')).toBeInTheDocument();
    // The sessions are asked for the view's day, so not before a view exists.
    await waitFor(() => expect(focusApi.list).toHaveBeenCalledTimes(1));
    expect(focusApi.list).toHaveBeenCalledWith('2026-03-14', '2026-03-14');
  });

  it('shows only the welcome card on an empty day, with its note editor', async () => {
    const empty = makeView({ items: [], plans: [], required_count: 0, plans_total_count: 0 });
    vi.spyOn(todayApi, 'view').mockResolvedValue(empty);
    render(
      <MemoryRouter>
        <ExecutionPage />
      </MemoryRouter>,
    );
    expect(await screen.findByRole('status')).toHaveTextContent('欢迎来到Kelvra Orvane');
    expect(screen.queryByText('今日习惯')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '先写一条今日笔记' }));
    expect(screen.getByRole('dialog')).toHaveTextContent('新建笔记');
  });
});

describe('the day', () => {
  it('counts, lists the overdue strip and keeps the habit donut without habits', async () => {
    const view = makeView({ items: [], required_count: 0, done_count: 0, overdue_plans: Array(6).fill(makeView().plans[0]) });
    await renderPage(view);
    expect(screen.getByRole('button', { name: /有 6 项计划逾期未完成/ })).toHaveTextContent('去顺延 ›');
    expect(within(habitCard()).getByRole('img', { name: '习惯完成率：0%' })).toBeInTheDocument();
    expect(habitCounter()).toBe('0/0 项');
  });

  it('a press while the card turns is ignored: two presses within the flip turn it once', async () => {
    reducedMotion = false;
    await renderPage(makeView());
    vi.useFakeTimers();
    const flip = within(habitCard()).getByRole('button', { name: '切换到待打卡明细' });
    fireEvent.click(flip);
    act(() => vi.advanceTimersByTime(100));
    fireEvent.click(flip);
    act(() => vi.advanceTimersByTime(200));
    expect(within(habitCard()).getByRole('button', { name: '切换到完成率环图' })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(400));
    expect(within(habitCard()).getByText('待打卡 1 项')).toBeInTheDocument();
  });

  it('lists open habits first and folds the done ones', async () => {
    await renderPage(makeView({ items: [makeItem(1, { required_today: false }), makeItem(2, { done_today: true }), makeItem(3, { unit: 'km', target_count: 5, current_value: 2.5 })] }));
    showHabitList();
    const rows = within(habitCard()).getAllByRole('button', { name: /打卡 ▸/ });
    expect(rows.map((row) => row.textContent)).toEqual([
      expect.stringContaining('习惯3'),
      expect.stringContaining('习惯1'),
    ]);
    expect(rows[0]).toHaveTextContent('目标 5km · 已记 2.5');
    expect(rows[1]).toHaveTextContent('今天不要求');
    fireEvent.click(within(habitCard()).getByRole('button', { name: /已打卡 1 项/ }));
    expect(within(habitCard()).getByRole('button', { name: /习惯2.*查看 ▸/ })).toBeInTheDocument();
  });
});

describe('check-ins', () => {
  const met: CheckInResult = { check_in: { value: 1, mood: 5, note: '好', target_met: true }, streak: { current_streak: 3 } };

  it.each([
    ['meets the target', met, '已打卡 · 第 3 天', '2/2 项'],
    ['stays below the target', { ...met, check_in: { ...met.check_in, target_met: false } }, '已记录，还没达到目标量', '1/2 项'],
  ])('a check-in that %s is merged and toasted', async (_name, answer, toast, counter) => {
    const create = vi.spyOn(checkInApi, 'create').mockResolvedValue(answer);
    await renderPage(makeView());
    showHabitList();
    fireEvent.click(within(habitCard()).getByRole('button', { name: /习惯1/ }));
    const sheet = screen.getByRole('dialog', { name: '为「习惯1」打卡' });
    fireEvent.click(within(sheet).getByRole('button', { name: /超棒/ }));
    fireEvent.click(within(sheet).getByRole('button', { name: '打卡' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(create).toHaveBeenCalledWith(1, { value: 1, mood: 5, note: null });
    expect(toasts()).toContain(toast);
    expect(habitCounter()).toBe(counter);
  });

  it('a failed check-in keeps the sheet open; undo clears the day and toasts', async () => {
    vi.spyOn(checkInApi, 'create').mockRejectedValue(new ApiError('打卡太频繁', 429));
    const cancel = vi.spyOn(checkInApi, 'cancel').mockResolvedValue({ streak: { current_streak: 0 } });
    await renderPage(makeView());
    showHabitList();
    fireEvent.click(within(habitCard()).getByRole('button', { name: /已打卡 1 项/ }));
    fireEvent.click(within(habitCard()).getByRole('button', { name: /习惯2/ }));
    const sheet = screen.getByRole('dialog', { name: '为「习惯2」打卡' });
    fireEvent.click(within(sheet).getByRole('button', { name: '保存' }));
    await waitFor(() => expect(toasts()).toContain('打卡太频繁'));
    expect(screen.getByRole('dialog', { name: '为「习惯2」打卡' })).toBeInTheDocument();

    fireEvent.click(within(sheet).getByRole('button', { name: '撤销这次打卡' }));
    fireEvent.click(screen.getByRole('button', { name: '仍要撤销' }));
    await waitFor(() => expect(toasts()).toContain('已取消今天的打卡'));
    expect(cancel).toHaveBeenCalledWith(2, expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(habitCounter()).toBe('0/2 项');
    expect(within(habitCard()).getByText('待打卡 2 项')).toBeInTheDocument();
  });
});

describe('the service\'s next day', () => {
  const NEXT = '2026-03-15';
  const nextView = makeView({ today: NEXT, items: [makeItem(1), makeItem(2), makeItem(3, { done_today: true })] });

  it.each([
    ['comes at its midnight', () => act(() => learnServiceDay(NEXT))],
    [
      'comes with a check-in it filed on that day',
      async () => {
        // The API object notes the day the service filed the check-in under.
        vi.spyOn(checkInApi, 'create').mockImplementation(async () => {
          learnServiceDay(NEXT);
          return { check_in: { value: 1, mood: 3, note: null, target_met: true, day: NEXT }, streak: { current_streak: 1 } };
        });
        showHabitList();
        fireEvent.click(within(habitCard()).getByRole('button', { name: /习惯1/ }));
        fireEvent.click(within(screen.getByRole('dialog', { name: '为「习惯1」打卡' })).getByRole('button', { name: '打卡' }));
      },
    ],
  ])('%s: the page reads and shows it', async (_name, comes) => {
    await renderPage(makeView());
    learnServiceDay('2026-03-14');
    expect(habitCounter()).toBe('1/2 项');
    vi.mocked(todayApi.view).mockResolvedValue(nextView);
    await comes();
    await waitFor(() => expect(habitCounter()).toBe('1/3 项'));
    expect(focusApi.list).toHaveBeenLastCalledWith(NEXT, NEXT);
    expect(todayApi.view).toHaveBeenCalledTimes(2);
  });
});

// The device's day is not the service's (another zone, or past midnight since the view loaded).
describe.each(['2026-03-14', '2031-07-01'])('on the service day %s', (day) => {
  it('the timeline and the undo use the day view\'s day', async () => {
    const cancel = vi.spyOn(checkInApi, 'cancel').mockResolvedValue({ streak: { current_streak: 0 } });
    await renderPage(makeView({ today: day }));
    await waitFor(() => expect(focusApi.list).toHaveBeenCalledWith(day, day));
    showHabitList();
    fireEvent.click(within(habitCard()).getByRole('button', { name: /已打卡 1 项/ }));
    fireEvent.click(within(habitCard()).getByRole('button', { name: /习惯2/ }));
    fireEvent.click(screen.getByRole('button', { name: '撤销这次打卡' }));
    fireEvent.click(screen.getByRole('button', { name: '仍要撤销' }));
    await waitFor(() => expect(cancel).toHaveBeenCalledWith(2, day));
  });
});

describe('the day an undo takes back', () => {
  // answered: the day the check-in's own answer names (undefined: no check-in made here, or an answer without a day).
  it.each([
    { name: 'the view\'s day at the pick, though the view has moved on since', atPick: '2026-03-14', later: '2026-03-15', answered: undefined, undone: '2026-03-14' },
    { name: 'the device\'s day without a view', atPick: undefined, later: undefined, answered: undefined, undone: todayLocal() },
    { name: 'the day of the check-in made past the service\'s midnight', atPick: '2026-03-14', later: '2026-03-14', answered: '2026-03-15', undone: '2026-03-15' },
    { name: 'the view\'s day when the check-in\'s answer names none', atPick: '2026-03-14', later: '2026-03-14', answered: null, undone: '2026-03-14' },
  ])('is $name', async ({ atPick, later, answered, undone }) => {
    const cancel = vi.spyOn(checkInApi, 'cancel').mockResolvedValue({ streak: { current_streak: 0 } });
    const checkIn = { value: 1, mood: 3, note: null, target_met: true, ...(answered ? { day: answered } : {}) };
    vi.spyOn(checkInApi, 'create').mockResolvedValue({ check_in: checkIn, streak: { current_streak: 1 } });
    const { result, rerender } = renderHook((today: string | undefined) => useCheckIn({ today, onCheckedIn: () => {}, onUndone: () => {} }), {
      initialProps: atPick,
    });
    if (answered !== undefined) {
      act(() => result.current.pick(makeItem(5)));
      await act(async () => result.current.sheet.onSubmit({ mood: 3, note: null }));
    }
    act(() => result.current.pick(makeItem(5, { done_today: true })));
    rerender(later);
    await act(async () => result.current.sheet.onUndo());
    expect(cancel).toHaveBeenCalledWith(5, undone);
  });
});

describe('focus from a habit', () => {
  it('runs a period, reloads the day once it is saved and offers the check-in of that habit', async () => {
    const saved: FocusSession = { id: 's1', planned_minutes: 5, actual_seconds: 300, started_at: '2026-03-14T01:00:00.000Z', completed: true, title: '习惯1' };
    const create = vi.spyOn(focusApi, 'create').mockResolvedValue(saved);
    await renderPage(makeView());
    vi.mocked(focusApi.list).mockResolvedValue({ total_minutes: 5, items: [saved] });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    showHabitList();
    fireEvent.click(within(habitCard()).getByRole('button', { name: /习惯1/ }));
    fireEvent.click(screen.getByRole('button', { name: '为「习惯1」开始专注' }));
    const dialog = screen.getByRole('dialog', { name: '专注 · 习惯1' });
    fireEvent.click(within(dialog).getByRole('button', { name: '5' }));
    fireEvent.click(within(dialog).getByRole('button', { name: '开始专注' }));
    expect(within(dialog).getByText('专注中 · 保持节奏')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.getByRole('dialog', { name: '专注 · 习惯1' })).toBeInTheDocument();

    await act(async () => {
      await vi.advanceTimersByTimeAsync(5 * 60 * 1000 + 1000);
    });
    expect(create).toHaveBeenCalledWith(expect.objectContaining({ planned_minutes: 5, actual_seconds: 300, completed: true, habit_id: 1 }));
    expect(await screen.findByText('已记录到今日专注')).toBeInTheDocument();
    await waitFor(() => expect(todayApi.view).toHaveBeenCalledTimes(2));
    expect(within(screen.getByRole('region', { name: '今日专注' })).getByText('5 分钟 · 已完成')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: '去打卡' }));
    expect(screen.getByRole('dialog', { name: '为「习惯1」打卡' })).toBeInTheDocument();
  });
});
