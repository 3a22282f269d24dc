import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { ApiError, focusApi } from '../core/api';
import { focusSession } from './focus/focusSession';
import { FocusTimerDialog } from './FocusTimerDialog';

const FREE = { kind: 'free' as const, title: '写作' };
const DAY = '2026-12-14';

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ shouldAdvanceTime: true });
  vi.spyOn(focusApi, 'list').mockResolvedValue({ total_minutes: 0, items: [] });
});
// The timer is one module for the whole file: each test leaves it idle, also when it failed midway.
afterEach(async () => {
  vi.spyOn(focusApi, 'create').mockResolvedValue({ id: 'cleanup' });
  await act(async () => {
    focusSession.finishEarly();
    await vi.advanceTimersByTimeAsync(0);
  });
  focusSession.closeFinished();
  focusSession.cancelSetup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

it('a failed save offers 重试保存; the saved retry reports once, and Escape then closes', async () => {
  const create = vi
    .spyOn(focusApi, 'create')
    .mockRejectedValueOnce(new ApiError('服务暂时不可用', 503))
    .mockResolvedValueOnce({ id: 's1' });
  const onSaved = vi.fn();
  const onClose = vi.fn();
  render(<FocusTimerDialog open target={FREE} today={DAY} sessions={[]} onClose={onClose} onCheckIn={() => {}} onSaved={onSaved} />);
  const dialog = screen.getByRole('dialog', { name: '专注 · 写作' });
  expect(dialog).toHaveTextContent('选一个时长，开始一段写作专注');
  fireEvent.change(within(dialog).getByRole('spinbutton'), { target: { value: '3' } });
  expect(within(dialog).getByRole('spinbutton')).toHaveValue(3);
  fireEvent.blur(within(dialog).getByRole('spinbutton'));
  expect(within(dialog).getByRole('spinbutton')).toHaveValue(5);
  fireEvent.click(within(dialog).getByRole('button', { name: '开始专注' }));
  // 开始专注 went with the setup: its place is taken by the running period's main action.
  expect(within(dialog).getByRole('button', { name: '暂停' })).toHaveFocus();
  await act(async () => {
    await vi.advanceTimersByTimeAsync(10_000);
  });
  fireEvent.click(within(dialog).getByRole('button', { name: '暂停' }));
  expect(dialog).toHaveTextContent('已暂停 · 随时继续');
  await act(async () => {
    fireEvent.click(within(dialog).getByRole('button', { name: '提前结束' }));
  });
  expect(create).toHaveBeenLastCalledWith(expect.objectContaining({ actual_seconds: 10, completed: false, title: '写作' }));
  expect(dialog).toHaveTextContent('提前结束 · 实际投入 10 秒');
  expect(dialog).toHaveTextContent('保存失败：服务暂时不可用');
  expect(dialog).not.toHaveTextContent('投入已记录');
  expect(within(dialog).getByRole('button', { name: '稍后再说' })).toBeInTheDocument();
  expect(onSaved).not.toHaveBeenCalled();

  await act(async () => {
    fireEvent.click(within(dialog).getByRole('button', { name: '重试保存' }));
  });
  expect(dialog).toHaveTextContent('已记录到今日专注');
  expect(dialog).toHaveTextContent('提前结束，投入已记录');
  expect(focusApi.list).toHaveBeenCalledOnce();
  expect(within(dialog).queryByRole('button', { name: '去打卡' })).toBeNull();
  expect(onSaved).toHaveBeenCalledOnce();
  fireEvent.keyDown(window, { key: 'Escape' });
  expect(onClose).toHaveBeenCalledOnce();
  expect(focusSession.getState().phase).toBe('idle');
});

it('a period prepared but not started ends with the page: the next dialog prepares its own target', () => {
  const first = render(<FocusTimerDialog open target={FREE} today={DAY} sessions={[]} onClose={() => {}} onCheckIn={() => {}} onSaved={() => {}} />);
  expect(screen.getByRole('dialog', { name: '专注 · 写作' })).toBeInTheDocument();
  first.unmount();
  const reading = { kind: 'habit' as const, id: 9, title: '阅读', icon: '📖' };
  render(<FocusTimerDialog open target={reading} today={DAY} sessions={[]} onClose={() => {}} onCheckIn={() => {}} onSaved={() => {}} />);
  expect(screen.getByRole('dialog', { name: '专注 · 阅读' })).toHaveTextContent('选一个时长，开始一段阅读专注');
});

// The custom minutes: each keystroke stands as typed; blur or start clamps.
it.each([
  { keys: ['1', '12'], shown: '12', then: 'blur', planned: 12 },
  { keys: ['2', '20', '200'], shown: '200', then: 'blur', planned: 180 },
  { keys: [''], shown: '', then: 'blur', planned: 30 },
  { keys: ['4'], shown: '4', then: 'start', planned: 5 },
  { keys: ['9', '90'], shown: '90', then: 'start', planned: 90 },
])('typing $keys then $then plans $planned minutes', async ({ keys, shown, then, planned }) => {
  vi.spyOn(focusApi, 'create').mockResolvedValue({ id: 's9' });
  focusSession.setPlannedMinutes(30);
  render(<FocusTimerDialog open target={FREE} today={DAY} sessions={[]} onClose={() => {}} onCheckIn={() => {}} onSaved={() => {}} />);
  const field = screen.getByRole('spinbutton');
  for (const key of keys) fireEvent.change(field, { target: { value: key } });
  expect(field).toHaveDisplayValue(shown);
  expect(focusSession.getState().plannedMinutes).toBe(30);
  if (then === 'blur') {
    fireEvent.blur(field);
    expect(field).toHaveValue(planned);
  } else {
    fireEvent.click(screen.getByRole('button', { name: '开始专注' }));
    expect(screen.getByRole('dialog')).toHaveTextContent(`计划 ${planned} 分钟`);
  }
  expect(focusSession.getState().plannedMinutes).toBe(planned);
});

it.each([
  { name: 'the page stays on the day the period started', shownDay: DAY, listed: false, text: '已记录到今日专注' },
  { name: 'the page moved on past the service\'s midnight', shownDay: '2026-12-15', listed: false, text: '已记录到 12 月 14 日的专注' },
  { name: 'the page moved on and lists the session under its day', shownDay: '2026-12-15', listed: true, text: '已记录到今日专注' },
])('a saved period says where it went: $name', async ({ shownDay, listed, text }) => {
  vi.spyOn(focusApi, 'create').mockResolvedValue({ id: 's7', started_at: '2026-12-14T15:57:00.000Z' });
  const props = { open: true, target: FREE, onClose: () => {}, onCheckIn: () => {}, onSaved: () => {} };
  const view = render(<FocusTimerDialog {...props} today={DAY} sessions={[]} />);
  fireEvent.click(screen.getByRole('button', { name: '开始专注' }));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(60_000);
    fireEvent.click(screen.getByRole('button', { name: '提前结束' }));
  });
  const sessions = listed ? [{ id: 's7' } as never] : [];
  view.rerender(<FocusTimerDialog {...props} today={shownDay} sessions={sessions} />);
  expect(screen.getByRole('dialog')).toHaveTextContent(text);
});
