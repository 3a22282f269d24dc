import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { ApiError, focusApi, statsApi, type User } from '../api';
import { authStore } from '../auth/authStore';
import { TopBar } from '../frame/TopBar';
import AccountPage from './AccountPage';

const STATS = {
  range_start: '2025-04-01',
  range_end: '2026-03-14',
  summary: { total_done: 100, perfect_days: 3, total_current_streak: 5, best_streak: 12 },
  buckets: [],
};
let nextUserId = 1;

function signIn(): User {
  const user = { id: nextUserId++, nickname: 'Alice', user_code: 'alice', created_at: '2025-01-02T03:04:05', is_admin: false };
  authStore.setState({ user, initialized: true });
  return user;
}

function renderPage() {
  return render(
    <MemoryRouter>
      <TopBar drawerOpen={false} onMenu={() => {}} />
      <AccountPage />
    </MemoryRouter>,
  );
}

beforeEach(() => {
  vi.spyOn(focusApi, 'list').mockResolvedValue({ total_minutes: 0, items: [] });
});
afterEach(() => vi.restoreAllMocks());

it('shows identity, level and figures; the top bar and the page share one level computation', async () => {
  const view = vi.spyOn(statsApi, 'view').mockResolvedValue(STATS);
  signIn();
  renderPage();
  expect(screen.getByText('等级计算中')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: '账户：Alice' })).toBeInTheDocument();

  // 200 + 45 + 5 XP: level 2 with 50 of 300.
  const account = await screen.findByRole('button', { name: '账户：Alice，等级 2' });
  expect(within(account).getByText('Lv.2')).toBeInTheDocument();
  const growth = screen.getByText('游戏化晋级').closest('section')!;
  expect(growth).toHaveTextContent('Lv.2习惯萌芽');
  expect(growth).toHaveTextContent('距「自律学徒」还需 250 XP');
  expect(growth).toHaveTextContent('累计经验 250 XP · 本级 50/300');
  expect(within(growth).getByRole('progressbar')).toHaveAttribute('aria-valuenow', '17');
  expect(await within(growth).findByText('近 12 月打卡')).toBeInTheDocument();
  expect(growth).toHaveTextContent('最长连击12 天');
  expect(screen.getByText('注册于 2025-01-02')).toBeInTheDocument();
  // One request for the level (both askers) and one for the page's own figures.
  expect(view).toHaveBeenCalledTimes(2);
});

it('a failed figures request shows its error with 重试, and the level stays in its waiting state', async () => {
  vi.spyOn(statsApi, 'view')
    .mockRejectedValueOnce(new ApiError('统计服务暂时不可用', 503))
    .mockRejectedValueOnce(new ApiError('统计服务暂时不可用', 503))
    .mockResolvedValue(STATS);
  signIn();
  renderPage();
  const retry = await screen.findByRole('button', { name: '重试' });
  expect(retry.parentElement).toHaveTextContent('统计服务暂时不可用');
  expect(screen.getByText('正在汇总打卡与专注数据…')).toBeInTheDocument();
  expect(screen.queryByText(/^Lv\./)).toBeNull();
  await act(async () => fireEvent.click(retry));
  expect(await screen.findByText('当前连击和')).toBeInTheDocument();
  expect(screen.getByText('等级计算中')).toBeInTheDocument();
});
