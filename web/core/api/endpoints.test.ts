import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import axios, { AxiosError, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios';
import { ApiError } from './ApiError';
import { REQUEST_TIMEOUT_MS } from './base';
import { apiClient } from './client';
import { adminApi, api, checkInApi, goalApi, habitApi, noteApi, planApi, routeApi, statsApi } from './endpoints';

let seen: InternalAxiosRequestConfig[] = [];
const capture: AxiosAdapter = async (config) => {
  seen.push(config);
  return { data: { echoed: true }, status: 200, statusText: 'OK', headers: {}, config };
};
let original: typeof apiClient.defaults.adapter;
beforeAll(() => {
  original = apiClient.defaults.adapter;
  apiClient.defaults.adapter = capture;
});
afterAll(() => {
  apiClient.defaults.adapter = original;
});

/** The request one call makes: verb, path with query as the library sends it, and JSON body. */
async function requestOf(call: () => Promise<unknown>) {
  seen = [];
  expect(await call()).toEqual({ echoed: true });
  expect(seen).toHaveLength(1);
  const config = seen[0];
  const url = apiClient.getUri(config).slice(__API_BASE__.length);
  const body = typeof config.data === 'string' ? JSON.parse(config.data) : config.data;
  return [config.method!.toUpperCase(), url, body];
}

describe('API objects', () => {
  it.each<[string, () => Promise<unknown>, string, string, unknown]>([
    ['plans without range', () => planApi.list(), 'GET', '/plans', undefined],
    ['plans with only an end', () => planApi.list(undefined, '2025-03-09'), 'GET', '/plans?end=2025-03-09', undefined],
    ['plans in a range', () => planApi.list('2025-03-01', '2025-03-09'), 'GET', '/plans?start=2025-03-01&end=2025-03-09', undefined],
    ['stats without anchor', () => statsApi.view('month', undefined, 12), 'GET', '/stats?period=month&limit=12', undefined],
    ['stats with empty anchor and zero limit', () => statsApi.view('day', '', 0), 'GET', '/stats?period=day', undefined],
    ['stats with anchor', () => statsApi.view('week', '2025-03-09', 4), 'GET', '/stats?period=week&anchor=2025-03-09&limit=4', undefined],
    ['habits by default', () => habitApi.list(), 'GET', '/habits?include_inactive=true', undefined],
    ['active habits', () => habitApi.list(false), 'GET', '/habits?include_inactive=false', undefined],
    ['recent notes', () => noteApi.recent(30), 'GET', '/notes?days=30', undefined],
    ['undo a check-in', () => checkInApi.cancel(7, '2025-03-09'), 'DELETE', '/habits/7/check-ins/2025-03-09', undefined],
    ['make a goal a root', () => goalApi.setParent('g1', null), 'PATCH', '/goals/g1/parent', { parent_id: null }],
    ['link without role', () => goalApi.addLink(3, { entity_kind: 'habit', entity_id: 9 }), 'POST', '/goals/3/links', { entity_kind: 'habit', entity_id: 9 }],
    ['remove a link', () => goalApi.removeLink(3, 'l/2'), 'DELETE', '/goals/3/links/l%2F2', undefined],
    ['a plan change keeps null and leaves out the rest', () => planApi.update(5, { note: null, done: true, mood: undefined }), 'PATCH', '/plans/5', { note: null, done: true }],
    ['ids never leave their path segment', () => planApi.get('../admin?x=1#y'), 'GET', '/plans/..%2Fadmin%3Fx%3D1%23y', undefined],
    ['update a template', () => adminApi.updateTemplate(4, { name: '读书' }), 'PUT', '/admin/templates/4', { name: '读书' }],
    ['import a route', () => routeApi.import({ share_url: 'https://x/y', name: null }), 'POST', '/routes/import', { share_url: 'https://x/y', name: null }],
    ['a route nobody calls', () => routeApi.get(1), 'GET', '/routes/1', undefined],
    ['mountains', () => api.mountainApi.list(), 'GET', '/mountains', undefined],
  ])('%s', async (_, call, method, url, body) => {
    expect(await requestOf(call)).toEqual([method, url, body]);
  });

  it.each([
    ['createSound', () => adminApi.createSound(new FormData()), '/admin/ambient-sounds'],
    ['replaceSoundFile', () => adminApi.replaceSoundFile('s 1', new FormData()), '/admin/ambient-sounds/s%201/file'],
  ])('%s sends the form itself, never JSON text', async (_, call, url) => {
    const [method, path, body] = await requestOf(call);
    expect([method, path]).toEqual(['POST', url]);
    expect(body).toBeInstanceOf(FormData);
    expect(String(seen[0].headers.getContentType())).toMatch(/^multipart\/form-data/);
  });

  it('every method of every object makes one request of the service and resolves with its body', async () => {
    for (const [name, object] of Object.entries(api)) {
      for (const [method, call] of Object.entries(object as Record<string, (...args: unknown[]) => Promise<unknown>>)) {
        const [verb, url] = await requestOf(() => call({}, {}, {}));
        expect(['GET', 'POST', 'PUT', 'PATCH', 'DELETE'], `${name}.${method}`).toContain(verb);
        expect(url, `${name}.${method}`).toMatch(/^\/[a-z]/);
      }
    }
  });
});

describe('sound uploads', () => {
  afterEach(() => {
    apiClient.defaults.adapter = capture;
    vi.useRealTimers();
  });

  /**
   * A transport that reports upload progress every `every` ms, `times` times,
   * then answers; like the real ones, it keeps the request's time-out.
   */
  const progressing =
    (every: number, times: number): AxiosAdapter =>
    (config) =>
      new Promise((resolve, reject) => {
        if (config.timeout) setTimeout(() => reject(new AxiosError('timeout', 'ECONNABORTED', config)), config.timeout);
        let sent = 0;
        const tick = setInterval(() => {
          if (sent++ < times) return config.onUploadProgress?.({ loaded: sent, bytes: 1, lengthComputable: false });
          clearInterval(tick);
          resolve({ data: { uploaded: true }, status: 201, statusText: 'Created', headers: {}, config });
        }, every);
        config.signal?.addEventListener?.('abort', () => {
          clearInterval(tick);
          reject(new axios.Cancel('canceled'));
        });
      });

  it('an upload that keeps moving may take far longer than the time-out', async () => {
    vi.useFakeTimers();
    apiClient.defaults.adapter = progressing(REQUEST_TIMEOUT_MS / 2, 20);
    const done = adminApi.createSound(new FormData());
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS * 11);
    await expect(done).resolves.toEqual({ uploaded: true });
  });

  it('an upload that stops moving fails as a time-out', async () => {
    vi.useFakeTimers();
    apiClient.defaults.adapter = (config) =>
      new Promise((_, reject) => {
        config.onUploadProgress?.({ loaded: 1, bytes: 1, lengthComputable: false });
        config.signal?.addEventListener?.('abort', () => reject(new axios.Cancel('canceled')));
      });
    const failed = adminApi.replaceSoundFile(3, new FormData()).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS);
    const error = await failed;
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ message: '请求超时，请检查网络', status: 0 });
  });
});

