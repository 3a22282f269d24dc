import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, useLocation, useNavigate } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { authApi, statsApi, type User } from '../core/api';
import { authStore } from '../core/auth/authStore';
import { TOKEN_KEY } from '../core/env';
import { avatarLetter } from '../core/frame/navigation';
import { prefetchRoute } from '../core/frame/prefetch';
import { pageLoaders, ROUTE_PREFETCH } from './pages';
import { installFakeShell, type FakeShell } from '../core/shell/fake';

const USER: User = { id: 1, nickname: 'Alice', user_code: 'alice', created_at: '2025-01-01T00:00:00', is_admin: false };
const SESSIONS = {
  'signed out': null,
  user: USER,
  admin: { ...USER, is_admin: true },
  'is_admin missing': (({ is_admin: _, ...rest }) => rest)(USER) as User,
};

let location = '';
let navigate: ReturnType<typeof useNavigate>;
function Probe() {
  const here = useLocation();
  navigate = useNavigate();
  location = here.pathname + here.search;
  return null;
}

function renderApp(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <App />
      <Probe />
    </MemoryRouter>,
  );
}

beforeEach(() => {
  localStorage.clear();
  // The top bar asks for the level; it stays unknown here, so no request leaves the test.
  vi.spyOn(statsApi, 'view').mockReturnValue(new Promise(() => {}));
});
afterEach(() => vi.restoreAllMocks());

// What each path shows: the page's own text, or the sign-in form.
const SIGN_IN = '用户码 / 邮箱';
const HOME = '执行总览页';
const FOCUS = '专注卡片';
const ANALYTICS = '复盘分析页';
const ADMIN = '管理后台页';

// The guards are tested with a stand-in for the review page, which would load statistics and charts.
vi.mock('../analytics/AnalyticsPage', () => ({ default: () => <p>{ANALYTICS}</p> }));
// The home page likewise: the real one loads the day and recovers focus periods.
vi.mock('../today/ExecutionPage', () => ({ default: () => <p>{HOME}</p> }));
// The focus card likewise: the real one listens for the focus timer's events.
vi.mock('../today/FocusCardPage', () => ({ default: () => <p>{FOCUS}</p> }));
// The "我的" page likewise: the real one loads habits, today's view and the latest update.
vi.mock('../records/ProfilePage', () => ({ default: () => <p>我的</p> }));
// And the console, which would load its three tabs.
vi.mock('../admin/AdminPage', () => ({ default: () => <p>{ADMIN}</p> }));

describe('routes and guards', () => {
  const table: [keyof typeof SESSIONS, string, string, string][] = [
    ['signed out', '/', '/login', SIGN_IN],
    ['signed out', '/analytics', '/login', SIGN_IN],
    ['signed out', '/admin', '/login', SIGN_IN],
    ['signed out', '/deploy', '/login', SIGN_IN],
    ['signed out', '/xyz', '/login', SIGN_IN],
    ['signed out', '/login', '/login', SIGN_IN],
    ['signed out', '/focus-card', '/focus-card', FOCUS],
  ];
  for (const session of ['user', 'admin', 'is_admin missing'] as const) {
    table.push(
      [session, '/', '/', HOME],
      [session, '/analytics', '/analytics', ANALYTICS],
      [session, '/admin', session === 'admin' ? '/admin' : '/', session === 'admin' ? ADMIN : HOME],
      [session, '/deploy', '/', HOME],
      [session, '/xyz', '/', HOME],
      [session, '/login', '/login', SIGN_IN],
      [session, '/focus-card', '/focus-card', FOCUS],
    );
  }

  it.each(table)('%s opening %s lands on %s', async (session, path, landing, shown) => {
    authStore.setState({ user: SESSIONS[session], initialized: true });
    renderApp(path);
    expect(await screen.findByText(shown)).toBeInTheDocument();
    expect(location).toBe(landing);
    const framed = ![SIGN_IN, FOCUS].includes(shown);
    expect(screen.queryByRole('navigation', { name: '主导航' }) !== null).toBe(framed);
    expect(screen.queryByText('管理员') !== null).toBe(framed && session === 'admin');
  });

  it('restores a stored sign-in before drawing a guarded page', async () => {
    localStorage.setItem(TOKEN_KEY, 'tok');
    let answer!: (user: User) => void;
    vi.spyOn(authApi, 'me').mockReturnValue(new Promise((resolve) => (answer = resolve)));
    authStore.setState({ user: null, initialized: false });
    renderApp('/analytics');
    expect(screen.getByText('恢复会话中…')).toBeInTheDocument();
    await act(async () => answer(USER));
    expect(await screen.findByText(ANALYTICS)).toBeInTheDocument();
    expect(authApi.me).toHaveBeenCalledOnce();
  });

  it.each([
    ['a stored sign-in', '/goal-map', ['goalMap'], 'tok'],
    ['a stored sign-in', '/', ['execution'], 'tok'],
    ['a stored sign-in', '/xyz', [], 'tok'],
    ['no sign-in', '/goal-map', [], null],
  ] as const)('%s: opening %s starts loading the code of %j while the sign-in is restored', async (_, path, loaded, token) => {
    if (token) localStorage.setItem(TOKEN_KEY, token);
    let answer = (_user: User) => {};
    vi.spyOn(authApi, 'me').mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const loaders = (Object.keys(pageLoaders) as (keyof typeof pageLoaders)[]).map(
      (page) => [page, vi.spyOn(pageLoaders, page).mockReturnValue(new Promise(() => {}))] as const,
    );
    authStore.setState({ user: null, initialized: false });
    renderApp(path);
    try {
      expect(loaders.filter(([, load]) => load.mock.calls.length > 0).map(([page]) => page)).toEqual(loaded);
    } finally {
      // The restore ends, so that the next test restores afresh.
      await act(async () => answer(USER));
    }
  });

  it('the focus-card window shows only the card on every path and still restores', async () => {
    const fake: FakeShell = installFakeShell('focus-card');
    try {
      localStorage.setItem(TOKEN_KEY, 'tok');
      vi.spyOn(authApi, 'me').mockResolvedValue(USER);
      authStore.setState({ user: null, initialized: false });
      renderApp('/analytics');
      expect(await screen.findByText(FOCUS)).toBeInTheDocument();
      await waitFor(() => expect(authStore.getState().user).toEqual(USER));
      expect(screen.queryByRole('navigation', { name: '主导航' })).toBeNull();
      expect(authApi.me).toHaveBeenCalledOnce();
    } finally {
      fake.uninstall();
    }
  });
});

describe('frame', () => {
  beforeEach(() => authStore.setState({ user: USER, initialized: true }));

  it.each([
    ['/', '执行总览'],
    ['/account', '账户'],
    ['/routes', '路线'],
    ['/goal-map', '目标地图'],
  ])('the top bar titles %s as %s', async (path, title) => {
    renderApp(path);
    expect(await screen.findByRole('heading', { level: 1 })).toHaveTextContent(title);
  });

  it('closes the drawer on Escape and on a path change, not on a query change', async () => {
    renderApp('/profile');
    // Entering the frame puts the focus on the title once the frame is drawn.
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 })).toHaveFocus());
    const sidebar = document.querySelector('aside.sidebar')!;
    const open = () => fireEvent.click(screen.getByRole('button', { name: '打开导航' }));
    open();
    expect(sidebar).toHaveClass('open');
    // Open, the drawer is a modal dialog to assistive technology; closed, it is not.
    expect(screen.getByRole('dialog', { name: '导航' })).toBe(sidebar);
    expect(sidebar).toHaveAttribute('aria-modal', 'true');
    await userEvent.keyboard('{Escape}');
    expect(sidebar).not.toHaveClass('open');
    expect(screen.queryByRole('dialog', { name: '导航' })).toBeNull();
    open();
    act(() => navigate('/profile?tab=note'));
    expect(sidebar).toHaveClass('open');
    act(() => navigate('/analytics'));
    expect(sidebar).not.toHaveClass('open');
    expect(screen.getByRole('heading', { level: 1 })).toHaveFocus();
  });

  it('signs out from the account page and lands on the sign-in page', async () => {
    localStorage.setItem(TOKEN_KEY, 'tok');
    renderApp('/account');
    expect(screen.getByRole('button', { name: '账户：Alice' })).toHaveTextContent('A');
    await userEvent.click(await screen.findByRole('button', { name: '退出登录' }));
    await userEvent.click(screen.getByRole('button', { name: '退出' }));
    expect(await screen.findByText(SIGN_IN)).toBeInTheDocument();
    expect(location).toBe('/login');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
  });

  it.each([
    ['Alice', 'A'],
    ['😀笑', '😀'],
    ['', '?'],
    [undefined, '?'],
  ])('the avatar letter of %j is %j', (nickname, letter) => {
    expect(avatarLetter(nickname)).toBe(letter);
  });

  it('prefetches a page once and ignores paths without an entry', () => {
    const load = vi.fn(() => Promise.resolve());
    const map = ROUTE_PREFETCH as Map<string, () => Promise<unknown>>;
    const original = map.get('/emotion')!;
    map.set('/emotion', load);
    try {
      prefetchRoute('/emotion');
      prefetchRoute('/emotion');
      prefetchRoute('/goal-map');
      expect(load).toHaveBeenCalledOnce();
      expect(ROUTE_PREFETCH.has('/goal-map')).toBe(false);
    } finally {
      map.set('/emotion', original);
    }
  });
});
