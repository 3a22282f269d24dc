import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, authApi, type User } from '../api';
import { installFakeShell, type FakeShell } from '../shell/fake';
import { TOKEN_KEY } from '../env';
import LoginPage from './LoginPage';
import { authStore } from './authStore';
import { deferred } from '../testing';

const ALICE: User = { id: 1, nickname: 'Alice', user_code: 'alice', created_at: '2025-01-01T00:00:00', is_admin: false };
const BOB: User = { ...ALICE, id: 2, nickname: 'Bob' };

let fake: FakeShell;
beforeEach(() => {
  localStorage.clear();
  authStore.setState({ user: null, initialized: false });
  fake = installFakeShell('main');
});
afterEach(() => {
  fake.uninstall();
  vi.restoreAllMocks();
  document.getElementById('dash-toast-host')?.remove();
});

const mirrored = () => fake.calls.filter((call) => call.cmd === 'widget_token_write').map((call) => call.args.token);

describe('authStore.restore', () => {
  it.each([
    ['no token', null, undefined, null, null, []],
    ['an empty token', '', undefined, null, '', []],
    ['a valid token', 'tok', () => Promise.resolve(ALICE), ALICE, 'tok', []],
    ['an expired token', 'tok', () => Promise.reject(new ApiError('登录已过期，请重新登录', 401)), null, null, ['']],
    ['no network', 'tok', () => Promise.reject(new ApiError('网络异常：Network Error', 0)), null, null, ['']],
  ] as const)('with %s', async (_name, stored, me, user, tokenAfter, mirror) => {
    if (stored !== null) localStorage.setItem(TOKEN_KEY, stored);
    const spy = vi.spyOn(authApi, 'me').mockImplementation(me ?? (() => Promise.reject(new Error('not called'))));
    await authStore.getState().restore();
    expect(authStore.getState()).toMatchObject({ user, initialized: true });
    expect(localStorage.getItem(TOKEN_KEY)).toBe(tokenAfter);
    expect(spy).toHaveBeenCalledTimes(me ? 1 : 0);
    expect(mirrored()).toEqual(mirror);
  });

  it('shares one restore in flight', async () => {
    localStorage.setItem(TOKEN_KEY, 'tok');
    const spy = vi.spyOn(authApi, 'me').mockResolvedValue(ALICE);
    await Promise.all([authStore.getState().restore(), authStore.getState().restore()]);
    expect(spy).toHaveBeenCalledOnce();
  });

  it.each([
    ['fails', (d: ReturnType<typeof deferred<User>>) => d.reject(new ApiError('登录已过期，请重新登录', 401))],
    ['succeeds late', (d: ReturnType<typeof deferred<User>>) => d.resolve(BOB)],
  ])('an older restore that %s leaves a newer sign-in alone', async (_name, settle) => {
    localStorage.setItem(TOKEN_KEY, 'old');
    const me = deferred<User>();
    vi.spyOn(authApi, 'me').mockReturnValue(me.promise);
    vi.spyOn(authApi, 'login').mockResolvedValue({ access_token: 'new', user: ALICE });
    const restoring = authStore.getState().restore();
    await authStore.getState().login({ login: 'alice', password: 'pw' });
    settle(me);
    await restoring;
    expect(authStore.getState()).toMatchObject({ user: ALICE, initialized: true });
    expect(localStorage.getItem(TOKEN_KEY)).toBe('new');
    expect(mirrored()).toEqual(['new']);
  });

  it('a sign-out during a restore still ends initialized and signed out', async () => {
    localStorage.setItem(TOKEN_KEY, 'old');
    const me = deferred<User>();
    vi.spyOn(authApi, 'me').mockReturnValue(me.promise);
    const restoring = authStore.getState().restore();
    authStore.getState().logout();
    me.resolve(ALICE);
    await restoring;
    expect(authStore.getState()).toMatchObject({ user: null, initialized: true });
  });
});

function renderLogin() {
  render(
    <MemoryRouter initialEntries={['/login']}>
      <Routes>
        <Route path="/login" element={<LoginPage />} />
        <Route path="/" element={<p>home</p>} />
      </Routes>
    </MemoryRouter>,
  );
  return {
    account: screen.getByLabelText('用户码 / 邮箱'),
    password: screen.getByLabelText('密码'),
    submit: screen.getByRole('button', { name: '登录' }),
  };
}

describe('LoginPage', () => {
  it.each([
    ['both empty', '', '', ['请输入用户码或邮箱', '请输入密码'], '用户码 / 邮箱'],
    ['blank account', '   ', 'pw', ['请输入用户码或邮箱'], '用户码 / 邮箱'],
    ['empty password', 'alice', '', ['请输入密码'], '密码'],
  ])('%s: shows the errors, focuses the first wrong input, sends nothing', async (_name, account, password, errors, focused) => {
    const login = vi.spyOn(authApi, 'login');
    const form = renderLogin();
    if (account) await userEvent.type(form.account, account);
    if (password) await userEvent.type(form.password, password);
    await userEvent.click(form.submit);
    expect(screen.getAllByRole('alert').map((el) => el.textContent)).toEqual(errors);
    expect(screen.getByLabelText(focused)).toHaveFocus();
    expect(screen.getByLabelText(focused)).toHaveAttribute('aria-invalid', 'true');
    expect(login).not.toHaveBeenCalled();
  });

  it('typing clears only that input\'s error', async () => {
    const form = renderLogin();
    await userEvent.click(form.submit);
    await userEvent.type(form.password, 'x');
    expect(screen.getAllByRole('alert').map((el) => el.textContent)).toEqual(['请输入用户码或邮箱']);
  });

  it('signs in with the trimmed account and the untrimmed password, stores the token and opens "/"', async () => {
    const login = deferred<{ access_token: string; user: User }>();
    const spy = vi.spyOn(authApi, 'login').mockReturnValue(login.promise);
    const form = renderLogin();
    await userEvent.type(form.account, '  alice ');
    await userEvent.type(form.password, ' pw {Enter}');
    expect(spy).toHaveBeenCalledWith({ login: 'alice', password: ' pw ' });
    expect(screen.getByRole('button', { name: '登录中…' })).toBeDisabled();
    await act(async () => login.resolve({ access_token: 'tok', user: ALICE }));
    expect(await screen.findByText('home')).toBeInTheDocument();
    expect(localStorage.getItem(TOKEN_KEY)).toBe('tok');
    expect(mirrored()).toEqual(['tok']);
    expect(authStore.getState().user).toEqual(ALICE);
  });

  it('shows a refusal in a toast, keeps the inputs and focuses the account', async () => {
    vi.spyOn(authApi, 'login').mockRejectedValue(new ApiError('账号或密码错误', 401));
    const form = renderLogin();
    await userEvent.type(form.account, 'alice');
    await userEvent.type(form.password, 'wrong{Enter}');
    await waitFor(() => expect(document.getElementById('dash-toast-host')).toHaveTextContent('✕ 账号或密码错误'));
    expect(form.account).toHaveValue('alice');
    expect(form.password).toHaveValue('wrong');
    expect(form.account).toHaveFocus();
    expect(screen.getByRole('button', { name: '登录' })).toBeEnabled();
    expect(authStore.getState()).toMatchObject({ user: null, initialized: false });
  });

  it.each([
    ['inside the desktop shell', true],
    ['in a plain browser', false],
  ])('%s: close button shown %s', (_name, desktop) => {
    if (!desktop) fake.uninstall();
    renderLogin();
    expect(screen.queryByRole('button', { name: '关闭窗口' }) !== null).toBe(desktop);
  });
});
