import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appApi } from '../core/api';
import { installFakeShell, type FakeShell } from '../core/shell/fake';
import { AppUpdateCard } from './AppUpdateCard';
import { IslandDemoCard } from './IslandDemoCard';
import { NotificationTestCard } from './NotificationTestCard';

const REFUSAL = '灵动岛能力仅 Android 提供';
const LATEST = { version: '0.2.0', notes: '修复\n提速', win_url: 'http://h/win.exe', apk_url: 'http://h/a.apk' };

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell();
  shell.handle('plugin:app|version', () => '0.1.4');
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const calls = (cmd: string) => shell.calls.filter((call) => call.cmd === cmd).map((call) => call.args);

describe('AppUpdateCard', () => {
  it.each([
    ['windows', 'http://h/win.exe', true],
    ['android', 'http://h/a.apk', false],
    ['plan9', 'http://h/a.apk', false],
  ])('on %s downloads %s and installs the answered path', async (os, url, windows) => {
    shell.handle('platform_os', () => os);
    shell.handle('update_download', () => '/data/update-setup.exe');
    vi.spyOn(appApi, 'latestUpdate').mockResolvedValue(LATEST);
    render(<AppUpdateCard />);
    expect(await screen.findByText('发现新版本 v0.2.0')).toBeInTheDocument();
    expect(screen.getByText('v0.1.4')).toBeInTheDocument();
    expect(screen.queryByText(/将下载安装包并启动安装向导/) !== null).toBe(windows);
    await userEvent.click(screen.getByRole('button', { name: '立即更新' }));
    await waitFor(() => expect(calls('update_install')).toEqual([{ path: '/data/update-setup.exe' }]));
    expect(calls('update_download')).toEqual([{ url, total: null }]);
    expect(screen.queryByText('下载完成，已唤起系统安装器 —— 请在弹窗中确认安装。') !== null).toBe(!windows);
  });

  it.each([
    ['the same version', { ...LATEST, version: '0.1.4' }],
    ['an answer without a version', { notes: 'x' }],
  ])('shows no offer for %s', async (_, answer) => {
    vi.spyOn(appApi, 'latestUpdate').mockResolvedValue(answer);
    render(<AppUpdateCard />);
    expect(await screen.findByText('已是最新版本')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '立即更新' })).toBeNull();
  });

  it('is silent when the check fails', async () => {
    vi.spyOn(appApi, 'latestUpdate').mockRejectedValue(new Error('网络异常'));
    render(<AppUpdateCard />);
    expect(await screen.findByText('已是最新版本')).toBeInTheDocument();
    expect(screen.queryByText('网络异常')).toBeNull();
  });

  it('follows progress while downloading, starts one download, and offers a retry with the error text', async () => {
    shell.handle('platform_os', () => 'windows');
    let fail!: (text: string) => void;
    shell.handle('update_download', () => new Promise((_, reject) => (fail = reject)));
    vi.spyOn(appApi, 'latestUpdate').mockResolvedValue(LATEST);
    render(<AppUpdateCard />);
    const button = await screen.findByRole('button', { name: '立即更新' });
    await waitFor(() => expect(calls('plugin:event|listen')).toEqual([{ event: 'update-progress' }]));
    act(() => {
      button.click();
      button.click();
    });
    expect(calls('update_download')).toHaveLength(1);
    act(() => shell.fire('update-progress', { downloaded: 400, pct: 40, total: 1000 }));
    expect(screen.getByText('下载中… 40%')).toBeInTheDocument();
    expect(screen.getByRole('progressbar').firstElementChild).toHaveStyle({ width: '40%' });
    await act(async () => fail('下载失败：HTTP 404 Not Found'));
    expect(screen.getByText('下载失败：安装包不存在（404）')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '立即更新' })).toBeInTheDocument();
  });

  it('stops listening when it goes away', async () => {
    vi.spyOn(appApi, 'latestUpdate').mockResolvedValue(LATEST);
    const { unmount } = render(<AppUpdateCard />);
    await screen.findByText('发现新版本 v0.2.0');
    await waitFor(() => expect(calls('plugin:event|listen')).toHaveLength(1));
    unmount();
    await waitFor(() => expect(calls('plugin:event|unlisten')).toHaveLength(1));
  });
});

describe('NotificationTestCard', () => {
  it.each([
    ['already granted', true, null, ['通知已发出，请下拉系统通知栏查看'], 1],
    ['denied on request', false, 'denied', ['通知权限被拒绝：denied'], 0],
  ])('%s', async (_, granted, answer, lines, sent) => {
    shell.handle('plugin:notification|is_permission_granted', () => granted);
    shell.handle('plugin:notification|request_permission', () => answer);
    render(<NotificationTestCard />);
    await userEvent.click(screen.getByRole('button', { name: '发送测试通知' }));
    for (const line of lines) expect(await screen.findByText(line)).toBeInTheDocument();
    expect(calls('plugin:notification|request_permission')).toHaveLength(granted ? 0 : 1);
    expect(calls('plugin:notification|notify')).toHaveLength(sent);
  });

  it('reports a failure', async () => {
    shell.handle('plugin:notification|is_permission_granted', () => true);
    shell.handle('plugin:notification|notify', () => {
      throw 'no notification daemon';
    });
    render(<NotificationTestCard />);
    await userEvent.click(screen.getByRole('button', { name: '发送测试通知' }));
    expect(await screen.findByText('发送失败：no notification daemon')).toBeInTheDocument();
  });
});

describe('IslandDemoCard', () => {
  it.each([
    ['查询设备/权限状态', `查询失败：${REFUSAL}`],
    ['专注 25:00 上岛', `上岛失败：${REFUSAL}`],
    ['停止撤岛', `停止失败：${REFUSAL}`],
  ])('the desktop refusal of %s reads %s', async (button, line) => {
    shell.handle('plugin:notification|is_permission_granted', () => true);
    for (const cmd of ['island_status', 'island_start', 'island_stop']) {
      shell.handle(cmd, () => {
        throw REFUSAL;
      });
    }
    render(<IslandDemoCard />);
    await userEvent.click(screen.getByRole('button', { name: button }));
    expect(await screen.findByText(line)).toBeInTheDocument();
    expect(screen.queryByText(/设备支持岛/)).toBeNull();
    expect(screen.queryByText(/^\d+:\d\d$/)).toBeNull();
  });

  it('counts down with one timer, restarts on a second start and stops', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    shell.handle('plugin:notification|is_permission_granted', () => true);
    shell.handle('island_start', () => ({ canShowFocus: true }));
    let status = { supportIsland: true, protocol: 7, canShowFocus: true, notificationsEnabled: true, running: true, remainingSec: 300 };
    shell.handle('island_status', () => status);
    render(<IslandDemoCard />);
    await userEvent.click(screen.getByRole('button', { name: '快速演示 5:00' }));
    expect(await screen.findByText('已上岛，剩余 05:00（退到后台看状态栏胶囊/灵动岛）')).toBeInTheDocument();
    expect(screen.getByText('焦点协议：7')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.getByText('04:58')).toBeInTheDocument();
    status = { ...status, remainingSec: 1500 };
    await userEvent.click(screen.getByRole('button', { name: '专注 25:00 上岛' }));
    await screen.findByText('25:00');
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByText('24:59')).toBeInTheDocument();
    status = { ...status, running: false, remainingSec: 0 };
    await userEvent.click(screen.getByRole('button', { name: '停止撤岛' }));
    expect(await screen.findByText('已停止并撤岛')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.queryByText(/^\d+:\d\d$/)).toBeNull();
  });

  it('leaves no timer behind when a start is answered after the card has gone', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    shell.handle('plugin:notification|is_permission_granted', () => true);
    let answer!: (value: unknown) => void;
    shell.handle('island_start', () => new Promise((resolve) => (answer = resolve)));
    const { unmount } = render(<IslandDemoCard />);
    await userEvent.click(screen.getByRole('button', { name: '快速演示 5:00' }));
    await waitFor(() => expect(calls('island_start')).toHaveLength(1));
    unmount();
    await act(async () => answer({ canShowFocus: true }));
    expect(vi.getTimerCount()).toBe(0);
  });

  it('does not start without the notification permission', async () => {
    shell.handle('plugin:notification|is_permission_granted', () => false);
    shell.handle('plugin:notification|request_permission', () => 'denied');
    render(<IslandDemoCard />);
    await userEvent.click(screen.getByRole('button', { name: '专注 25:00 上岛' }));
    expect(await screen.findByText('通知权限被拒绝，无法上岛')).toBeInTheDocument();
    expect(calls('island_start')).toEqual([]);
  });
});
