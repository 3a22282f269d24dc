import { act } from '@testing-library/react';
import { hydrateRoot, type Root } from 'react-dom/client';
import { BrowserRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { authApi } from '../core/api';
import { TOKEN_KEY } from '../core/env';
import { installFakeShell, type FakeShell } from '../core/shell/fake';
import { THEME_STORAGE_KEY } from '../core/theme';
import { deferred } from '../core/testing';
import { authStore } from '../core/auth/authStore';
import { signInCardMarkup } from './signInCardMarkup';
import { drawSignInCardFirst, signInCardFirstSettings, takeOverDrawnSignInCard } from '../core/auth/signInCardFirst';

const TEMPLATE = 'sign-in-card';
let fake: FakeShell | null = null;
let page: Root | null = null;

/** index.html as the build writes it: the root and the card's template. */
function builtPage() {
  fake ??= installFakeShell('main');
  const markup = signInCardMarkup();
  document.body.innerHTML = `<div id="root"></div><template id="${TEMPLATE}">${markup}</template>`;
  return document.getElementById('root')!;
}

beforeEach(() => {
  localStorage.clear();
  authStore.setState({ user: null, initialized: false });
});
afterEach(() => {
  act(() => page?.unmount());
  page = null;
  fake?.uninstall();
  fake = null;
  vi.restoreAllMocks();
  document.body.innerHTML = '';
  document.documentElement.classList.remove('desktop-shell');
  history.replaceState(null, '', '/');
});

describe('sign-in card drawn before the scripts', () => {
  it.each([
    ['the main window on "/"', {}, true],
    ['another route', { path: '/analytics' }, true],
    ['the sign-in route below the base path', { path: '/orvane/login' }, true],
    ['the default theme stored', { theme: 'modern-blue' }, true],
    ['a stored sign-in', { token: 'tok' }, false],
    ['a sign-in handed over in the fragment', { path: '/#mp=1&mp_token=abc' }, false],
    ['another theme stored', { theme: 'deep-sea' }, false],
    ['the focus-card window', { window: 'focus-card' }, false],
    ['the focus-card route', { path: '/Focus-Card/' }, false],
    ['the focus-card route below the base path', { path: '/orvane/focus-card' }, false],
    ['a plain browser', { window: null }, false],
    ['a phone', { userAgent: 'Mozilla/5.0 (Linux; Android 14)' }, false],
  ] as const)('with %s: drawn %s', (_name, start: { path?: string; token?: string; theme?: string; window?: string | null; userAgent?: string }, drawn) => {
    const root = builtPage();
    if (start.window !== undefined) {
      fake!.uninstall();
      fake = start.window ? installFakeShell(start.window) : null;
    }
    if (start.userAgent) vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(start.userAgent);
    if (start.token) localStorage.setItem(TOKEN_KEY, start.token);
    if (start.theme) localStorage.setItem(THEME_STORAGE_KEY, start.theme);
    history.replaceState(null, '', start.path ?? '/');

    expect(drawSignInCardFirst(signInCardFirstSettings(TEMPLATE))).toBe(drawn);
    expect(root.querySelector('.login-card') !== null).toBe(drawn);
    expect(document.documentElement.classList.contains('desktop-shell')).toBe(drawn);
    expect(location.pathname + location.hash).toBe(start.path ?? '/');
  });

  it('is taken over by the page on "/login" with its elements, what was typed and a held press', async () => {
    const root = builtPage();
    history.replaceState(null, '', '/analytics');
    drawSignInCardFirst(signInCardFirstSettings(TEMPLATE));
    const account = root.querySelector<HTMLInputElement>('#login-account')!;
    const password = root.querySelector<HTMLInputElement>('#login-password')!;
    account.value = 'alice';
    password.value = 'secret';
    root.querySelector<HTMLButtonElement>('button[type="submit"]')!.click();
    const login = vi.spyOn(authApi, 'login').mockReturnValue(deferred<never>().promise);
    expect(login).not.toHaveBeenCalled();

    const recovered = vi.fn();
    expect(takeOverDrawnSignInCard(root)).toBe(true);
    expect(location.pathname).toBe('/login');
    await act(async () => {
      page = hydrateRoot(root, <BrowserRouter><App /></BrowserRouter>, { onRecoverableError: recovered });
    });

    expect(recovered).not.toHaveBeenCalled();
    expect(root.querySelector('#login-account')).toBe(account);
    expect(account.value).toBe('alice');
    expect(login).toHaveBeenCalledOnce();
    expect(login).toHaveBeenCalledWith({ login: 'alice', password: 'secret' });
    expect(takeOverDrawnSignInCard(root)).toBe(false);
  });
});
