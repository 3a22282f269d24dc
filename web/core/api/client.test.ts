import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AxiosError, CanceledError, type AxiosAdapter, type AxiosResponse, type InternalAxiosRequestConfig } from 'axios';
import { installFakeShell, type FakeShell } from '../shell/fake';
import { tokenStore, MINI_PROGRAM_SESSION_KEY } from '../env';
import { ApiError, failureMessage } from './ApiError';
import { createApiClient, documentLocation, MINI_PROGRAM_REAUTH_URL } from './client';

describe('failure mapping', () => {
  it.each([
    [400, { detail: '账号或密码错误' }, undefined, '', '账号或密码错误'],
    [500, { detail: '数据库忙' }, undefined, '', '数据库忙'],
    [401, { detail: '密码错误' }, undefined, '', '密码错误'],
    [422, { detail: [{ loc: ['body'], msg: 'field required' }] }, undefined, '', '参数有误：field required'],
    [422, { detail: [] }, undefined, '', '请求参数有误'],
    [422, { detail: [{ loc: ['body'] }] }, undefined, '', '请求参数有误'],
    [422, { detail: [{ msg: '' }] }, undefined, '', '请求参数有误'],
    [401, '', 'ERR_BAD_REQUEST', '', '登录已过期，请重新登录'],
    [503, '<html>Bad Gateway</html>', 'ERR_BAD_RESPONSE', '', '服务器繁忙，请稍后重试'],
    [0, undefined, 'ECONNABORTED', 'timeout of 15000ms exceeded', '请求超时，请检查网络'],
    [0, undefined, 'ERR_CANCELED', 'canceled', '请求已取消'],
    [0, undefined, 'ERR_NETWORK', 'Network Error', '网络异常：Network Error'],
    [0, undefined, 'ERR_NETWORK', '', '网络异常，请稍后重试'],
    [404, '', 'ERR_BAD_REQUEST', '', '网络异常，请稍后重试'],
    [404, { detail: null }, 'ERR_BAD_REQUEST', '', '网络异常，请稍后重试'],
    [0, undefined, undefined, 'boom', '网络异常，请稍后重试'],
  ])('status %i body %j code %s (%s) reads %s', (status, body, code, transportMessage, expected) => {
    expect(failureMessage({ status, body, code, transportMessage })).toBe(expected);
  });
});

/** An adapter answering like a server: 2xx resolves, anything else fails as the library does. */
function answering(status: number, data: unknown = ''): AxiosAdapter & { seen: InternalAxiosRequestConfig[] } {
  const seen: InternalAxiosRequestConfig[] = [];
  const adapter = async (config: InternalAxiosRequestConfig): Promise<AxiosResponse> => {
    seen.push(config);
    const response = { data, status, statusText: '', headers: {}, config };
    if (status >= 200 && status < 300) return response;
    throw new AxiosError(`Request failed with status code ${status}`, 'ERR_BAD_REQUEST', config, null, response);
  };
  return Object.assign(adapter, { seen });
}

function failingWith(error: (config: InternalAxiosRequestConfig) => Error): AxiosAdapter {
  return async (config) => {
    throw error(config);
  };
}

async function failure(promise: Promise<unknown>): Promise<ApiError> {
  const error = await promise.then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

describe('api client', () => {
  let fake: FakeShell;
  let load: ReturnType<typeof vi.fn<(path: string) => void>>;
  beforeEach(() => {
    fake = installFakeShell();
    load = vi.fn<(path: string) => void>();
    vi.spyOn(documentLocation, 'load').mockImplementation(load);
  });
  afterEach(() => {
    fake.uninstall();
    vi.restoreAllMocks();
    delete window.wx;
    localStorage.clear();
    sessionStorage.clear();
    history.replaceState(null, '', '/');
  });

  it('sends the bearer token only when one is stored', async () => {
    const adapter = answering(200, { ok: true });
    const client = createApiClient(adapter);
    localStorage.setItem('novaquill.dash.token', '');
    await client.get('/today');
    tokenStore.set('tok');
    const { data } = await client.get('/today');
    expect(data).toEqual({ ok: true });
    expect(adapter.seen.map((c) => c.headers.get('Authorization') ?? null)).toEqual([null, 'Bearer tok']);
    // The 15 s limit is shown in action with the shell's transport (ipcFetchAdapter's tests).
    expect(client.getUri(adapter.seen[1])).toBe(`${__API_BASE__}/today`);
  });

  it.each([
    [() => new AxiosError('timeout of 15000ms exceeded', 'ECONNABORTED'), '请求超时，请检查网络'],
    [() => new AxiosError('Network Error', 'ERR_NETWORK'), '网络异常：Network Error'],
    [(config: InternalAxiosRequestConfig) => new CanceledError(undefined, config), '请求已取消'],
    [() => new TypeError('not an HTTP failure'), '网络异常，请稍后重试'],
  ])('a failure without an answer has status 0 (%#)', async (make, message) => {
    const error = await failure(createApiClient(failingWith(make)).get('/today'));
    expect([error.message, error.status, error.name]).toEqual([message, 0, 'ApiError']);
  });

  describe('expired sign-in', () => {
    const signOutCases = [
      // page path, mini-program session, reLaunch behaviour, expected page load, expected reLaunch calls
      ['/today-page', false, 'none', '/login', 0],
      ['/login', false, 'none', null, 0],
      ['/login?x=1', false, 'none', null, 0],
      ['/analytics', true, 'works', null, 1],
      ['/analytics', true, 'throws', '/login', 1],
      ['/analytics', true, 'none', '/login', 0],
      ['/analytics', false, 'works', '/login', 0],
    ] as const;
    it.each(signOutCases)('on %s (mini program %s, reLaunch %s) loads %s', async (path, mp, reLaunch, loads, calls) => {
      history.replaceState(null, '', path);
      vi.spyOn(documentLocation, 'path').mockReturnValue(path.split('?')[0]);
      if (mp) sessionStorage.setItem(MINI_PROGRAM_SESSION_KEY, '1');
      const relaunch = vi.fn(() => {
        if (reLaunch === 'throws') throw new Error('not in mini program');
      });
      if (reLaunch !== 'none') window.wx = { miniProgram: { reLaunch: relaunch } };
      tokenStore.set('old');
      const error = await failure(createApiClient(answering(401, { detail: '登录失效' })).get('/today'));
      expect([error.message, error.status]).toEqual(['登录失效', 401]);
      expect(tokenStore.get()).toBeNull();
      expect(fake.calls.at(-1)).toEqual({ cmd: 'widget_token_write', args: { token: '' } });
      expect(load.mock.calls).toEqual(loads ? [[loads]] : []);
      expect(relaunch.mock.calls).toEqual(calls ? [[{ url: MINI_PROGRAM_REAUTH_URL }]] : []);
    });

    it('leaves a newer sign-in alone when an old request answers 401 late', async () => {
      tokenStore.set('old');
      let answer!: () => void;
      const late: AxiosAdapter = (config) =>
        new Promise((_, reject) => {
          answer = () =>
            reject(new AxiosError('401', 'ERR_BAD_REQUEST', config, null, { data: '', status: 401, statusText: '', headers: {}, config }));
        });
      const pending = failure(createApiClient(late).get('/today'));
      await vi.waitFor(() => expect(answer).toBeDefined());
      tokenStore.set('new');
      answer();
      const error = await pending;
      expect([error.message, error.status]).toEqual(['登录已过期，请重新登录', 401]);
      expect(tokenStore.get()).toBe('new');
      expect(load).not.toHaveBeenCalled();
    });

    it('does nothing special for other statuses', async () => {
      tokenStore.set('tok');
      const error = await failure(createApiClient(answering(403, '')).get('/admin/templates'));
      expect([error.message, error.status]).toEqual(['网络异常，请稍后重试', 403]);
      expect(tokenStore.get()).toBe('tok');
      expect(load).not.toHaveBeenCalled();
    });
  });
});
