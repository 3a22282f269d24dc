import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../shell/fake';
import { tokenStore } from '../env';
import { ApiError } from './ApiError';
import { createApiClient } from './client';
import { bridgeUrl, ipcFetchAdapter } from './ipcFetchAdapter';

interface Sent {
  method: string;
  url: string;
  headers: [string, string][];
  data: number[] | null;
}

const bytes = (text: string) => Array.from(new TextEncoder().encode(text));

/** The shell's HTTP plugin: answers every request with one status, header set and body in two chunks. */
function fakeHttp(fake: FakeShell, status: number, body = '', headers: readonly (readonly [string, string])[] = []) {
  const sent: Sent[] = [];
  fake.handle('plugin:http|fetch', ({ clientConfig }) => sent.push(clientConfig as Sent));
  fake.handle('plugin:http|fetch_send', ({ rid }) => ({ status, statusText: 'X', url: '', headers, rid: Number(rid) + 100 }));
  const encoded = bytes(body);
  const half = Math.floor(encoded.length / 2);
  let chunk = 0;
  fake.handle('plugin:http|fetch_read_body', () =>
    chunk++ === 0 ? { data: encoded.slice(0, half), done: false } : { data: encoded.slice(half), done: true },
  );
  return sent;
}

const JSON_TYPE: [string, string][] = [['Content-Type', 'application/json; charset=utf-8']];

describe('bridge url', () => {
  it.each([
    ['http://h/api/v1/', '/plans', undefined, 'http://h/api/v1/plans'],
    ['http://h/api/v1', 'plans', { start: '2024-01-01', end: '' }, 'http://h/api/v1/plans?start=2024-01-01'],
    ['', '/plans', { a: null, b: undefined, c: false, d: 0 }, '/plans?c=false&d=0'],
    ['http://h', '/x?keep=1', { tag: ['a', '', 'b'] }, 'http://h/x?keep=1&tag=a&tag=b'],
    ['http://h', '/q', { q: '周 一&2' }, 'http://h/q?q=%E5%91%A8+%E4%B8%80%262'],
  ])('%s + %s + %j = %s', (base, path, params, url) => {
    expect(bridgeUrl(base, path, params)).toBe(url);
  });
});

describe('ipcFetchAdapter', () => {
  let fake: FakeShell;
  const client = () => createApiClient(ipcFetchAdapter);
  beforeEach(() => {
    fake = installFakeShell();
  });
  afterEach(() => {
    fake.uninstall();
    vi.useRealTimers();
    localStorage.clear();
  });

  it('carries method, url, headers and JSON body, and reads a chunked JSON answer', async () => {
    const sent = fakeHttp(fake, 200, '{"title":"读书 📚"}', JSON_TYPE);
    tokenStore.set('tok');
    const response = await client().patch('/plans/7', { done: true, note: null });
    expect(response.data).toEqual({ title: '读书 📚' });
    expect({ ...response.headers }).toEqual({ 'content-type': 'application/json; charset=utf-8' });
    expect(sent[0].method).toBe('PATCH');
    expect(sent[0].url).toBe(`${__API_BASE__}/plans/7`);
    expect(Object.fromEntries(sent[0].headers)).toMatchObject({ Authorization: 'Bearer tok', 'Content-Type': 'application/json' });
    expect(new TextDecoder().decode(new Uint8Array(sent[0].data!))).toBe('{"done":true,"note":null}');
  });

  it.each([
    [204, '', [], ''],
    [200, 'plain', [['content-type', 'text/plain']], 'plain'],
    [200, 'not json', JSON_TYPE, 'not json'],
  ] as const)('answer %i %j with headers %j reads as %j', async (status, body, headers, data) => {
    fakeHttp(fake, status, body, headers);
    expect((await client().get('/x')).data).toBe(data);
  });

  it('sends a form as multipart with its boundary instead of the JSON default', async () => {
    const sent = fakeHttp(fake, 200);
    const form = new FormData();
    form.append('slug', 'rain');
    await client().post('/admin/ambient-sounds', form, { headers: { 'Content-Type': 'multipart/form-data' } });
    const contentTypes = sent[0].headers.filter(([name]) => name.toLowerCase() === 'content-type');
    expect(contentTypes).toHaveLength(1);
    expect(contentTypes[0][1]).toMatch(/^multipart\/form-data; boundary=/);
    const text = new TextDecoder().decode(new Uint8Array(sent[0].data!));
    expect(text).toContain('name="slug"\r\n\r\nrain');
  });

  it.each([
    [404, '', [], '网络异常，请稍后重试'],
    [422, '{"detail":[{"msg":"title too long"}]}', JSON_TYPE, '参数有误：title too long'],
    [503, '<html>busy</html>', [['Content-Type', 'text/html']], '服务器繁忙，请稍后重试'],
  ] as const)('status %i fails with its status and message', async (status, body, headers, message) => {
    fakeHttp(fake, status, body, headers);
    const error = await client().get('/x').catch((e: unknown) => e);
    expect(error).toEqual(new ApiError(message, status));
    expect((error as ApiError).status).toBe(status);
  });

  it('reports the bridge refusal text as a network failure', async () => {
    fake.handle('plugin:http|fetch', () => {
      throw 'url not allowed on the configured scope: http://evil/';
    });
    const error = (await client().get('/x').catch((e: unknown) => e)) as ApiError;
    expect([error.message, error.status]).toEqual(['网络异常：IPC HTTP 请求失败：url not allowed on the configured scope: http://evil/', 0]);
  });

  it('times out after 15 s and cancels the request in the shell', async () => {
    vi.useFakeTimers();
    fake.handle('plugin:http|fetch', () => 5);
    fake.handle('plugin:http|fetch_send', () => new Promise(() => {}));
    const pending = client().get('/slow').catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(14999);
    expect(fake.calls.some((c) => c.cmd === 'plugin:http|fetch_cancel')).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const error = (await pending) as ApiError;
    expect([error.message, error.status]).toEqual(['请求超时，请检查网络', 0]);
    expect(fake.calls.filter((c) => c.cmd === 'plugin:http|fetch_cancel')).toEqual([{ cmd: 'plugin:http|fetch_cancel', args: { rid: 5 } }]);
  });

  it('fails as cancelled when the caller aborts, also before sending', async () => {
    fake.handle('plugin:http|fetch_send', () => new Promise(() => {}));
    const controller = new AbortController();
    const pending = client().get('/x', { signal: controller.signal }).catch((e: unknown) => e);
    await vi.waitFor(() => expect(fake.calls.some((c) => c.cmd === 'plugin:http|fetch_send')).toBe(true));
    controller.abort();
    expect(((await pending) as ApiError).message).toBe('请求已取消');
    const early = await client().get('/x', { signal: AbortSignal.abort() }).catch((e: unknown) => e);
    expect((early as ApiError).message).toBe('请求已取消');
  });
});
