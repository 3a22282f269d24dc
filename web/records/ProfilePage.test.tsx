import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, useLocation, useNavigate } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Category, categoryApi, checkInApi, countdownApi, type Habit, habitApi, planApi, todayApi, type TodayHabitItem } from '../core/api';
import { makeItem } from '../testing/day';
import { CategoryList } from './CategoryList';
import { HabitList } from './HabitList';
import { ProfileTabs } from './ProfileTabs';

let location = { path: '', key: '' };
let navigate: ReturnType<typeof useNavigate>;
function Probe() {
  const here = useLocation();
  navigate = useNavigate();
  location = { path: here.pathname + here.search, key: here.key };
  return null;
}

const renderAt = (path: string, ui = <ProfileTabs />) =>
  render(
    <MemoryRouter initialEntries={[path]}>
      {ui}
      <Probe />
    </MemoryRouter>,
  );

const toasts = () => [...document.querySelectorAll('.dash-toast')].map((toast) => toast.textContent);

const habit = (changes: Partial<Habit>): Habit => ({
  id: 1,
  name: '阅读',
  icon: '📖',
  color: null,
  category: 'reading',
  active: true,
  schedule: null,
  ...changes,
});

const item = (changes: Partial<TodayHabitItem> & { id: number; name: string }): TodayHabitItem =>
  makeItem(changes.id, { habit: { id: changes.id, name: changes.name, icon: '📖' }, ...changes });

beforeEach(() => {
  localStorage.clear();
  document.getElementById('dash-toast-host')?.remove();
});
afterEach(() => vi.restoreAllMocks());

describe('ProfileTabs', () => {
  beforeEach(() => {
    vi.spyOn(habitApi, 'list').mockResolvedValue([]);
    vi.spyOn(todayApi, 'view').mockResolvedValue({ items: [] });
    vi.spyOn(countdownApi, 'list').mockResolvedValue({ today: '2024-05-01', items: [] } as never);
    vi.spyOn(categoryApi, 'list').mockResolvedValue({ items: [], total_count: 0 } as never);
    vi.spyOn(planApi, 'list').mockResolvedValue({ today: '2024-05-01', items: [] } as never);
  });

  it.each(['/profile', '/profile?tab=xyz'])('%s shows the habits tab and loads only it', async (path) => {
    renderAt(path);
    expect(screen.getByRole('tab', { name: '习惯' })).toHaveAttribute('aria-selected', 'true');
    expect(await screen.findByText('还没有习惯，点右上角「＋」添加一个')).toBeVisible();
    expect(habitApi.list).toHaveBeenCalledOnce();
    expect(countdownApi.list).not.toHaveBeenCalled();
    expect(categoryApi.list).not.toHaveBeenCalled();
    expect(planApi.list).not.toHaveBeenCalled();
  });

  it('keeps the other parameters, returns on back and never reloads a visited tab', async () => {
    renderAt('/profile?tab=countdown&note_days=90');
    await screen.findByText('还没有倒计时，点右上角「＋」记下重要的日子');
    await userEvent.click(screen.getByRole('tab', { name: '计划' }));
    expect(location.path).toBe('/profile?tab=plan&note_days=90');
    await waitFor(() => expect(planApi.list).toHaveBeenCalled());
    act(() => navigate(-1));
    expect(screen.getByRole('tab', { name: '倒计时' })).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByText('还没有倒计时，点右上角「＋」记下重要的日子')).toBeVisible();
    expect(countdownApi.list).toHaveBeenCalledOnce();
  });

  it('clicking the current tab adds no history entry', async () => {
    renderAt('/profile?tab=habit');
    const key = location.key;
    await userEvent.click(screen.getByRole('tab', { name: '习惯' }));
    expect(location.key).toBe(key);
  });

  it.each([
    ['wish', 'ArrowLeft', '分类', '/profile?tab=category'],
    ['note', 'End', '分类', '/profile?tab=category'],
    ['category', 'ArrowRight', '愿望', '/profile?tab=wish'],
  ])('on %s, %s selects and focuses %s', async (key, pressed, label, path) => {
    renderAt(`/profile?tab=${key}`);
    screen.getByRole('tab', { selected: true }).focus();
    await userEvent.keyboard(`{${pressed}}`);
    expect(location.path).toBe(path);
    await waitFor(() => expect(screen.getByRole('tab', { name: label })).toHaveFocus());
  });

  it('Home on the first tab changes nothing', async () => {
    renderAt('/profile?tab=wish');
    const key = location.key;
    screen.getByRole('tab', { name: '愿望' }).focus();
    await userEvent.keyboard('{Home}');
    expect(location.key).toBe(key);
  });
});

describe('record tab', () => {
  const work: Category = { id: 3, name: '工作', note: null, color: null, icon: null, member_count: 2 };

  it('shows the error block with a retry when the first load fails', async () => {
    const list = vi.spyOn(categoryApi, 'list').mockRejectedValueOnce(new Error('服务暂不可用'));
    renderAt('/', <CategoryList />);
    expect(await screen.findByText('服务暂不可用')).toBeInTheDocument();
    list.mockResolvedValue({ items: [work], total_count: 1 } as never);
    await userEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(await screen.findByText('工作')).toBeInTheDocument();
    expect(screen.getByText('共 1 个')).toBeInTheDocument();
  });

  it('keeps the rows when a later reload fails, and the confirmation when a deletion fails', async () => {
    const list = vi.spyOn(categoryApi, 'list').mockResolvedValueOnce({ items: [work], total_count: 1 } as never);
    const remove = vi.spyOn(categoryApi, 'remove').mockRejectedValueOnce(new Error('删除失败了'));
    renderAt('/', <CategoryList />);
    await userEvent.click(await screen.findByRole('button', { name: '删除' }));
    const dialog = screen.getByRole('dialog', { name: '删除分类？' });
    expect(within(dialog).getByText('仅移除「工作」，不会影响你的习惯、计划、笔记等内容；其中 2 项内容会解除关联。')).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(toasts()).toContain('✕ 删除失败了'));
    expect(screen.getByRole('dialog', { name: '删除分类？' })).toBeInTheDocument();

    remove.mockResolvedValue(null);
    list.mockRejectedValue(new Error('刷新失败'));
    await userEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(toasts()).toContain('✓ 分类已移除'));
    await waitFor(() => expect(toasts()).toContain('✕ 刷新失败'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('工作')).toBeInTheDocument();
    expect(remove).toHaveBeenLastCalledWith(3);
  });

  it('opens the edit form from a click or Enter on the row, not from Enter on its buttons', async () => {
    vi.spyOn(categoryApi, 'list').mockResolvedValue({ items: [work], total_count: 1 } as never);
    renderAt('/', <CategoryList />);
    (await screen.findByRole('button', { name: /工作/ })).focus();
    await userEvent.keyboard('{Enter}');
    expect(screen.getByRole('dialog', { name: '编辑分类' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '取消' }));
    screen.getByRole('button', { name: '删除' }).focus();
    await userEvent.keyboard('{Enter}');
    expect(screen.queryByRole('dialog', { name: '编辑分类' })).toBeNull();
    expect(screen.getByRole('dialog', { name: '删除分类？' })).toBeInTheDocument();
  });
});

describe('HabitList', () => {
  // The service's day, not the device's: an undo takes back this day's check-in.
  const SERVICE_DAY = '2031-07-01';
  function setUp(habits: Habit[], items: TodayHabitItem[]) {
    vi.spyOn(habitApi, 'list').mockResolvedValue(habits);
    vi.spyOn(todayApi, 'view').mockResolvedValue({ today: SERVICE_DAY, items });
    renderAt('/', <HabitList />);
  }

  it('checks in a counted habit with its target and shows a partial answer as recorded', async () => {
    setUp([habit({ id: 1, name: '阅读' }), habit({ id: 2, name: '冥想', active: false })], [item({ id: 1, name: '阅读', unit: '分钟', target_count: 20 })]);
    expect(await screen.findByText('共 2 个 · 1 个暂停中')).toBeInTheDocument();
    expect(screen.getByText('目标 20分钟')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '打卡「冥想」' })).toBeNull();
    expect(screen.getByText('暂停中')).toBeInTheDocument();

    const create = vi.spyOn(checkInApi, 'create').mockResolvedValue({
      check_in: { value: 12.5, mood: 4, note: '读了一章', target_met: false },
      streak: { current_streak: 0 },
    });
    await userEvent.click(await screen.findByRole('button', { name: '打卡「阅读」' }));
    await userEvent.click(screen.getByRole('button', { name: '打卡' }));
    expect(create).toHaveBeenCalledWith(1, { value: 20, mood: 3, note: null });
    await waitFor(() => expect(toasts()).toContain('✓ 已记录，还没达到目标量'));
    expect(screen.getByText(/已记 12\.5/)).toBeInTheDocument();
    expect(screen.getByText('🙂 不错')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '打卡「阅读」' })).toHaveAttribute('aria-pressed', 'false');
  });

  it('checks in a plain habit with 1, then undoes it', async () => {
    setUp([habit({ id: 5, name: '早起', streak: { current_streak: 3 } })], [item({ id: 5, name: '早起', required_today: false })]);
    expect(await screen.findByText('今天不要求')).toBeInTheDocument();
    expect(screen.getByText(/连击 3 天/)).toBeInTheDocument();
    vi.spyOn(checkInApi, 'create').mockResolvedValue({
      check_in: { value: 1, mood: 5, note: '好', target_met: true },
      streak: { current_streak: 4 },
    });
    await userEvent.click(await screen.findByRole('button', { name: '打卡「早起」' }));
    await userEvent.click(screen.getByRole('button', { name: '打卡' }));
    await waitFor(() => expect(toasts()).toContain('✓ 已打卡 · 第 4 天'));
    expect(checkInApi.create).toHaveBeenCalledWith(5, { value: 1, mood: 3, note: null });

    const cancel = vi.spyOn(checkInApi, 'cancel').mockResolvedValue({ streak: { current_streak: 3 } });
    await userEvent.click(screen.getByRole('button', { name: '查看「早起」的打卡记录' }));
    await userEvent.click(screen.getByRole('button', { name: '撤销这次打卡' }));
    await userEvent.click(screen.getByRole('button', { name: '仍要撤销' }));
    await waitFor(() => expect(toasts()).toContain('✓ 已取消今天的打卡'));
    expect(cancel).toHaveBeenCalledWith(5, SERVICE_DAY);
    expect(screen.queryByText('😄 超棒')).toBeNull();
    expect(screen.getByRole('button', { name: '打卡「早起」' })).toHaveTextContent('');
  });

  it('keeps the sheet open when the check-in fails', async () => {
    setUp([habit({ id: 1 })], [item({ id: 1, name: '阅读' })]);
    vi.spyOn(checkInApi, 'create').mockRejectedValue(new Error('网络异常'));
    await userEvent.click(await screen.findByRole('button', { name: '打卡「阅读」' }));
    await userEvent.click(screen.getByRole('button', { name: '打卡' }));
    await waitFor(() => expect(toasts()).toContain('✕ 网络异常'));
    expect(screen.getByRole('button', { name: '打卡' })).toBeEnabled();
  });

  it('shows habits without today state when the day view fails', async () => {
    vi.spyOn(habitApi, 'list').mockResolvedValue([habit({ id: 1 })]);
    vi.spyOn(todayApi, 'view').mockRejectedValue(new Error('x'));
    renderAt('/', <HabitList />);
    expect(await screen.findByText('阅读')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '打卡「阅读」' })).toBeNull();
    expect(toasts()).toEqual([]);
  });
});
