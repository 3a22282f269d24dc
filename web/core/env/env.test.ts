import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../shell/fake';
import {
  basePathFor,
  isDesktopShell,
  isFocusCardWindow,
  isMiniProgramSession,
  miniProgramHandoff,
  mirrorStoredToken,
  signInPathFor,
  tokenStore,
  TOKEN_KEY,
  MINI_PROGRAM_SESSION_KEY,
} from './index';

let fake: FakeShell | null = null;
afterEach(() => {
  fake?.uninstall();
  fake = null;
  vi.restoreAllMocks();
  localStorage.clear();
  sessionStorage.clear();
  history.replaceState(null, '', '/');
});

const tokenWrites = () =>
  fake!.calls.filter((c) => c.cmd === 'widget_token_write').map((c) => c.args.token);

describe('environment', () => {
  const DESKTOP_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)';
  it.each([
    [true, DESKTOP_UA, true],
    [false, DESKTOP_UA, false],
    [true, 'Mozilla/5.0 (Linux; android 14) AppleWebKit/537.36', false],
    [true, 'Mozilla/5.0 (IPHONE; CPU iPhone OS 17_0)', false],
    [true, 'Mozilla/5.0 (iPad; CPU OS 17_0)', false],
  ])('bridge %s with user agent %s: desktop shell %s', (bridge, ua, expected) => {
    if (bridge) fake = installFakeShell();
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ua);
    expect(isDesktopShell()).toBe(expected);
  });

  it.each([
    [null, false],
    ['main', false],
    ['focus-card', true],
    ['Focus-Card', false],
  ])('window %s is the focus card: %s', (label, expected) => {
    if (label) fake = installFakeShell(label);
    expect(isFocusCardWindow()).toBe(expected);
  });

  it.each([
    ['/orvane', '/orvane', '/orvane/login'],
    ['/orvane/analytics', '/orvane', '/orvane/login'],
    ['/', '/', '/login'],
    ['/analytics', '/', '/login'],
  ])('page %s has base %s and sign-in path %s', (pathname, base, signIn) => {
    expect(basePathFor(pathname)).toBe(base);
    expect(signInPathFor(base)).toBe(signIn);
  });
});

describe('token store', () => {
  it('mirrors every change to the shell and reads the empty text as no token', async () => {
    fake = installFakeShell();
    localStorage.setItem(TOKEN_KEY, '');
    expect(tokenStore.get()).toBeNull();
    mirrorStoredToken();
    tokenStore.set('tok-1');
    expect(tokenStore.get()).toBe('tok-1');
    tokenStore.clear();
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    expect(tokenWrites()).toEqual(['', 'tok-1', '']);
  });

  it('keeps the stored token when the shell is missing or refuses', async () => {
    tokenStore.set('plain-browser');
    expect(tokenStore.get()).toBe('plain-browser');
    fake = installFakeShell();
    fake.handle('widget_token_write', () => {
      throw 'disk full';
    });
    tokenStore.set('refused');
    await Promise.resolve();
    expect(tokenStore.get()).toBe('refused');
  });
});

describe('mini-program hand-over', () => {
  it.each([
    ['#mp=1&mp_token=abc&x=2', 'abc', ''],
    ['#mp=0&mp_token=abc', null, '#mp=0&mp_token=abc'],
    ['#mp=1', null, '#mp=1'],
    ['#mp=1&mp_token=', null, '#mp=1&mp_token='],
    ['#mp_token=abc', null, '#mp_token=abc'],
    ['', null, ''],
  ])('fragment %s stores %s and leaves %s', (hash, token, hashAfter) => {
    fake = installFakeShell();
    history.replaceState(null, '', `/orvane/profile?tab=note${hash}`);
    miniProgramHandoff();
    expect(tokenStore.get()).toBe(token);
    expect(isMiniProgramSession()).toBe(token !== null);
    expect(location.pathname + location.search).toBe('/orvane/profile?tab=note');
    expect(location.hash).toBe(hashAfter);
    expect(tokenWrites()).toEqual(token ? [token] : []);
  });

  it('survives signing out and a failing session storage', () => {
    history.replaceState(null, '', '/#mp=1&mp_token=abc');
    miniProgramHandoff();
    tokenStore.clear();
    expect(isMiniProgramSession()).toBe(true);
    expect(sessionStorage.getItem(MINI_PROGRAM_SESSION_KEY)).toBe('1');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(isMiniProgramSession()).toBe(false);
  });
});
