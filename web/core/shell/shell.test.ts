import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from './fake';
import { currentWindow, emit, invoke, listen, NO_SHELL } from './index';

let fake: FakeShell | null = null;
afterEach(() => {
  fake?.uninstall();
  fake = null;
});

describe('shell door', () => {
  it('rejects with a plain text outside the shell', async () => {
    await expect(invoke('platform_os')).rejects.toBe(NO_SHELL);
    expect(currentWindow()).toBeNull();
  });

  it('addresses window commands to the calling window', async () => {
    fake = installFakeShell('focus-card');
    await currentWindow()!.setAlwaysOnTop(true);
    expect(fake.calls).toEqual([
      { cmd: 'plugin:window|set_always_on_top', args: { label: 'focus-card', value: true } },
    ]);
  });

  it('fans one delivered event out to every handler and registers natively once', async () => {
    fake = installFakeShell();
    const seen: unknown[] = [];
    const stopA = await listen('focus-sync', (p) => seen.push(['a', p]));
    const stopB = await listen('focus-sync', (p) => seen.push(['b', p]));
    fake.fire('focus-sync', 1);
    stopA();
    fake.fire('focus-sync', 2);
    stopB();
    fake.fire('focus-sync', 3);
    await Promise.resolve();
    expect(seen).toEqual([['a', 1], ['b', 1], ['b', 2]]);
    const listens = fake.calls.filter((c) => c.cmd === 'plugin:event|listen');
    expect(listens).toHaveLength(1);
    await emit('focus-card:ready');
    expect(fake.calls.at(-1)).toEqual({ cmd: 'plugin:event|emit', args: { event: 'focus-card:ready', payload: null } });
  });
});
