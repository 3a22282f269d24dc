import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../shell/fake';
import { WindowControls } from './WindowControls';
import { useFitWindowToElement } from './useFitWindowToElement';
import { useWindowDrag } from './useWindowDrag';

let fake: FakeShell;
beforeEach(() => {
  fake = installFakeShell('main');
});
afterEach(() => {
  fake.uninstall();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const commands = (name: string) => fake.calls.filter((call) => call.cmd === `plugin:window|${name}`).length;

function Bar() {
  const drag = useWindowDrag('.no-drag');
  return (
    <header data-testid="bar" {...drag}>
      <h1>标题</h1>
      <button type="button">
        <span>主题</span>
      </button>
      <a href="/account">账户</a>
      <span className="no-drag">保留</span>
      <svg data-testid="drawing" />
      <WindowControls />
    </header>
  );
}

async function renderBar() {
  render(<Bar />);
  await waitFor(() => expect(commands('is_maximized')).toBe(1));
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

/**
 * Runs every timer the code under test has set, and those they set in turn, with the
 * promises between them settled: what would happen however long one waited.
 */
async function runEveryTimer() {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  try {
    await act(() => vi.runAllTimersAsync());
  } finally {
    vi.useRealTimers();
  }
}

function press(target: Element, time: number, x: number, y: number, button = 0) {
  vi.spyOn(Date, 'now').mockReturnValue(time);
  fireEvent.mouseDown(target, { button, screenX: x, screenY: y });
}

describe('useWindowDrag', () => {
  it.each([
    // second press: time gap, distance, drags, maximise toggles
    ['349 ms, 5 px: a double press', 349, 5, 1, 1],
    ['350 ms apart: two drags', 350, 0, 2, 0],
    ['6 px apart: two drags', 100, 6, 2, 0],
  ])('%s', async (_name, gap, distance, drags, toggles) => {
    await renderBar();
    const title = screen.getByText('标题');
    press(title, 10_000, 100, 100);
    press(title, 10_000 + gap, 100 + distance, 100 + distance);
    if (gap < 350 && distance < 6) fireEvent.doubleClick(title);
    expect(commands('start_dragging')).toBe(drags);
    expect(commands('toggle_maximize')).toBe(toggles);
  });

  it.each([
    ['the right button', () => screen.getByText('标题'), 2],
    ['a text inside a button', () => screen.getByText('主题'), 0],
    ['a link', () => screen.getByText('账户'), 0],
    ['the window controls', () => screen.getByRole('button', { name: '最小化' }), 0],
    ['a drawing', () => screen.getByTestId('drawing'), 0],
    ['the exclusion selector', () => screen.getByText('保留'), 0],
  ])('a press on %s neither drags nor maximises', async (_name, target, button) => {
    await renderBar();
    press(target(), 10_000, 1, 1, button);
    fireEvent.doubleClick(target(), { button });
    expect(commands('start_dragging')).toBe(0);
    expect(commands('toggle_maximize')).toBe(0);
  });

  it('does nothing outside the desktop shell', () => {
    fake.uninstall();
    render(<Bar />);
    press(screen.getByText('标题'), 10_000, 1, 1);
    expect(screen.queryByRole('button', { name: '最小化' })).toBeNull();
  });
});

describe('WindowControls', () => {
  it('follows the maximised state on every resize', async () => {
    let maximized = false;
    fake.handle('plugin:window|is_maximized', () => maximized);
    render(<WindowControls />);
    await screen.findByRole('button', { name: '最大化' });
    await waitFor(() => expect(commands('is_maximized')).toBe(1));
    maximized = true;
    fake.fire('window-resized', { width: 1920, height: 1080 });
    expect(await screen.findByRole('button', { name: '还原' })).toHaveAttribute('title', '还原');
  });
});

function Card() {
  const card = useRef<HTMLDivElement>(null);
  useFitWindowToElement(card);
  return <div ref={card}>card</div>;
}

describe('useFitWindowToElement', () => {
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 340.2, height: 400 } as DOMRect);
  });
  const windowCalls = () => fake.calls.filter((call) => call.cmd.startsWith('plugin:window|')).map((call) => [call.cmd.slice(14), call.args]);

  it('fits a maximised window to the card and puts it back afterwards', async () => {
    let maximized = true;
    fake.handle('plugin:window|is_maximized', () => maximized);
    fake.handle('plugin:window|toggle_maximize', () => void (maximized = !maximized));
    fake.handle('plugin:window|inner_size', () => ({ width: 1920, height: 1080 }));
    const { unmount } = render(<Card />);
    await waitFor(() => expect(commands('center')).toBe(1));
    unmount();
    await waitFor(() => expect(commands('center')).toBe(2));
    expect(windowCalls()).toEqual([
      ['is_maximized', { label: 'main' }],
      ['toggle_maximize', { label: 'main' }],
      ['inner_size', { label: 'main' }],
      ['set_size', { label: 'main', width: 353, height: 412, logical: true }],
      ['center', { label: 'main' }],
      ['set_size', { label: 'main', width: 1920, height: 1080, logical: false }],
      ['toggle_maximize', { label: 'main' }],
      ['center', { label: 'main' }],
    ]);
  });

  it('resizes only after the page has drawn a frame at the old size', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(callback));
    fake.handle('plugin:window|is_maximized', () => false);
    fake.handle('plugin:window|inner_size', () => ({ width: 800, height: 600 }));
    render(<Card />);
    await waitFor(() => expect(frames.length).toBe(1));
    await runEveryTimer();
    expect(commands('set_size')).toBe(0);
    frames[0](performance.now());
    await waitFor(() => expect(commands('center')).toBe(1));
    expect(commands('set_size')).toBe(1);
  });

  it('leaves the window un-maximised when the page goes before its size was read', async () => {
    let release!: (value: boolean) => void;
    fake.handle('plugin:window|is_maximized', () => new Promise<boolean>((resolve) => (release = resolve)));
    const { unmount } = render(<Card />);
    await waitFor(() => expect(commands('is_maximized')).toBe(1));
    unmount();
    release(true);
    await runEveryTimer();
    expect(windowCalls().map(([cmd]) => cmd)).toEqual(['is_maximized', 'toggle_maximize']);
  });
});
