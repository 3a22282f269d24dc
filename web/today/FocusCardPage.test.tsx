import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../core/shell/fake';
import FocusCardPage from './FocusCardPage';

const T0 = Date.UTC(2026, 2, 14, 8, 0, 0);
let fake: FakeShell;
let onTop: boolean;

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  fake = installFakeShell('focus-card');
  onTop = true;
  fake.handle('plugin:window|is_always_on_top', () => onTop);
  fake.handle('plugin:window|set_always_on_top', ({ value }) => {
    onTop = value as boolean;
    return null;
  });
});

afterEach(() => {
  vi.useRealTimers();
  fake.uninstall();
});

const emitted = (event: string) =>
  fake.calls.filter((c) => c.cmd === 'plugin:event|emit' && c.args.event === event).length;

async function pass(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function send(payload: object) {
  await act(async () => {
    fake.fire('focus-sync', payload);
  });
}

function card() {
  const root = screen.getByRole('status', { name: '专注倒计时卡片' });
  const fill = root.querySelector<HTMLElement>('.focus-card-fill')!;
  return { text: root.textContent, bar: fill.style.width };
}

const running = (overrides: object = {}) => ({
  label: '阅读',
  icon: '📖',
  deadlineMs: T0 + 300_000,
  totalSec: 300,
  phase: 'running',
  ...overrides,
});

describe('focus card', () => {
  it('shows an empty card before any payload, asks twice for one and reports nothing', async () => {
    render(<FocusCardPage />);
    await pass(0);
    expect(emitted('focus-card:ready')).toBe(1);
    await pass(300);
    expect(emitted('focus-card:ready')).toBe(2);
    await pass(5000);
    expect(card()).toEqual({ text: '⏱专注⠿00:00📌 已置顶✕ 关闭', bar: '100%' });
    expect(emitted('focus-card:done')).toBe(0);
  });

  it('counts down from the deadline and reports it reached exactly once per running payload', async () => {
    render(<FocusCardPage />);
    await pass(0);
    await send(running());
    expect(card()).toMatchObject({ text: expect.stringContaining('05:00'), bar: '0%' });
    expect(card().text).toContain('📖阅读');

    await pass(60_000);
    expect(card()).toMatchObject({ text: expect.stringContaining('04:00'), bar: '20%' });

    await pass(240_000);
    expect(card().text).toContain('到点');
    expect(card()).toMatchObject({ text: expect.stringContaining('00:00'), bar: '100%' });
    await pass(3000);
    await send(running());
    await pass(1000);
    expect(emitted('focus-card:done')).toBe(1);

    // A resumed period arrives with a new deadline and re-arms the report.
    await send(running({ deadlineMs: T0 + 320_000 }));
    expect(card().text).not.toContain('到点');
    await pass(20_000);
    expect(emitted('focus-card:done')).toBe(2);
  });

  it('freezes a paused period and never reports it done', async () => {
    render(<FocusCardPage />);
    await pass(0);
    await send(running({ phase: 'paused', deadlineMs: T0 + 90_000, frozenRemainingSec: 90.7 }));
    await pass(200_000);
    expect(card().text).toContain('暂停');
    expect(card()).toMatchObject({ text: expect.stringContaining('01:30'), bar: '70%' });
    expect(card().text).not.toContain('到点');
    expect(emitted('focus-card:done')).toBe(0);
  });

  it('switches always-on-top with the pin and keeps the text on a failure', async () => {
    onTop = false;
    render(<FocusCardPage />);
    await pass(0);
    const pin = screen.getByRole('button', { name: '📍 取消置顶' });
    expect(pin).toHaveAttribute('title', '重新置顶');
    fireEvent.click(pin);
    await pass(0);
    expect(onTop).toBe(true);
    expect(pin).toHaveTextContent('📌 已置顶');
    expect(pin).toHaveAttribute('title', '取消置顶');

    fake.handle('plugin:window|set_always_on_top', () => {
      throw 'refused';
    });
    fireEvent.click(pin);
    await pass(0);
    expect(pin).toHaveTextContent('📌 已置顶');
  });

  it('closes only its own window; the period is left to the main window', async () => {
    render(<FocusCardPage />);
    await pass(0);
    const before = fake.calls.length;
    fireEvent.click(screen.getByRole('button', { name: '✕ 关闭' }));
    await pass(0);
    expect(fake.calls.slice(before).map((c) => [c.cmd, c.args])).toEqual([
      ['plugin:window|close', { label: 'focus-card' }],
    ]);
  });

  it('starts a native drag from the head row and the clock with the primary button only', async () => {
    render(<FocusCardPage />);
    await pass(0);
    const drags = () => fake.calls.filter((c) => c.cmd === 'plugin:window|start_dragging').length;
    fireEvent.mouseDown(screen.getByText('专注'), { button: 0 });
    fireEvent.mouseDown(screen.getByText('00:00'), { button: 0 });
    fireEvent.mouseDown(screen.getByText('00:00'), { button: 2 });
    expect(drags()).toBe(2);
  });

  it('stops listening when it unmounts before the listener is in place', async () => {
    let answer!: (id: number) => void;
    fake.handle('plugin:event|listen', () => new Promise<number>((resolve) => (answer = resolve)));
    const { unmount } = render(<FocusCardPage />);
    unmount();
    answer(9);
    await pass(1000);
    expect(fake.calls.some((c) => c.cmd === 'plugin:event|unlisten')).toBe(true);
    expect(emitted('focus-card:ready')).toBe(0);
  });
});
