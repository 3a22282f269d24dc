import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AsyncState } from './AsyncState';
import { NavIcon, type NavIconName } from './NavIcon';
import { PageHeader } from './PageHeader';
import { StatCard } from './StatCard';
import { placePopover } from './infoHintPlacement';
import { toastError, toastSuccess } from './toast';

describe('toasts', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.getElementById('dash-toast-host')?.remove();
  });

  const texts = () => Array.from(document.querySelectorAll('#dash-toast-host > div')).map((el) => el.textContent);

  it.each([
    ['an error object', new Error('网络异常'), '✕ 网络异常'],
    ['a plain text', '网络异常', '✕ 操作失败，请重试'],
    ['an error without message', new Error(''), '✕ 操作失败，请重试'],
    ['nothing', undefined, '✕ 操作失败，请重试'],
  ])('toastError of %s', (_name, error, shown) => {
    toastError(error);
    expect(texts()).toEqual([shown]);
  });

  it('shows service text as text, not markup', () => {
    toastError(new Error('<img src=x onerror=alert(1)>'));
    expect(document.querySelector('#dash-toast-host img')).toBeNull();
    expect(texts()).toEqual(['✕ <img src=x onerror=alert(1)>']);
  });

  it('stacks in call order and keeps a hovered toast while the others leave', () => {
    toastSuccess('一');
    toastSuccess('二');
    toastError(new Error('三'));
    expect(texts()).toEqual(['✓ 一', '✓ 二', '✕ 三']);
    const host = document.getElementById('dash-toast-host')!;
    expect(host.getAttribute('role')).toBe('status');
    fireEvent.mouseEnter(host.children[1]);
    act(() => vi.advanceTimersByTime(2600 + 300));
    expect(texts()).toEqual(['✓ 二']);
    fireEvent.mouseLeave(host.children[0]);
    act(() => vi.advanceTimersByTime(2599));
    expect(texts()).toEqual(['✓ 二']);
    act(() => vi.advanceTimersByTime(1 + 300));
    expect(texts()).toEqual([]);
  });
});

describe('AsyncState', () => {
  it.each([
    [{ loading: true, error: 'x' }, '加载中…', false],
    [{ loading: false, error: '   ', onRetry: () => {} }, '加载失败，请稍后重试', true],
    [{ loading: false, error: '服务器繁忙' }, '服务器繁忙', false],
    [{ loading: false, error: null, empty: true }, '暂无数据', false],
    [{ loading: false, error: null, empty: true, emptyText: '还没有计划' }, '还没有计划', false],
    [{ loading: false, error: null }, '内容', false],
  ])('%o shows %s', (props, text, retry) => {
    render(<AsyncState {...props}>内容</AsyncState>);
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '重试' }) !== null).toBe(retry);
  });

  it('retries through the button', () => {
    const onRetry = vi.fn();
    render(<AsyncState loading={false} error="失败" onRetry={onRetry} />);
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(onRetry).toHaveBeenCalledOnce();
  });
});

describe('layout widgets', () => {
  it('PageHeader with only a class renders nothing', () => {
    const { container } = render(<PageHeader className="x" />);
    expect(container).toBeEmptyDOMElement();
  });

  it('StatCard shows a zero value and leaves out an empty unit and sub', () => {
    const { container } = render(<StatCard label="完美日" value={0} unit="" />);
    expect(container.querySelector('.stat__value')!.textContent).toBe('0');
    expect(container.querySelector('.stat__sub')).toBeNull();
  });

  it.each(['', 'home', 'toString'])('NavIcon refuses the unknown key %j', (key) => {
    expect(() => NavIcon({ name: key as NavIconName })).toThrow(`NavIcon: unknown icon key "${key}"`);
  });
});

describe('InfoHint placement', () => {
  const button = (left: number, top: number) => ({ left, top, right: left + 16, bottom: top + 16 });
  it.each([
    // name, button, popover size, viewport, expected offsets from the button
    ['room everywhere: below, 4 px left', button(100, 100), [200, 60], [1000, 800], { left: -4, top: 22 }],
    ['near the right edge of a 320 px window', button(300, 100), [300, 60], [320, 800], { left: -288, top: 22 }],
    ['near the left edge', button(2, 100), [200, 60], [1000, 800], { left: 6, top: 22 }],
    ['near the bottom: above', button(100, 760), [200, 60], [1000, 800], { left: -4, top: -66 }],
    ['no room above nor below: clamped to the bottom margin', button(100, 40), [200, 780], [1000, 800], { left: -4, top: -28 }],
  ] as const)('%s', (_name, btn, [width, height], [vw, vh], expected) => {
    const placed = placePopover(btn, { width, height }, { width: vw, height: vh });
    expect({ left: placed.left, top: placed.top }).toEqual(expected);
  });

  it('keeps the popover box inside small viewports', () => {
    expect(placePopover(button(0, 0), { width: 10, height: 10 }, { width: 200, height: 10 })).toMatchObject({
      maxWidth: 184,
      maxHeight: 0,
    });
  });

  it('right edge lands 8 px inside a 320 px window', () => {
    const btn = button(290, 100);
    const placed = placePopover(btn, { width: 300, height: 40 }, { width: 320, height: 800 });
    expect(btn.left + placed.left + placed.maxWidth).toBe(320 - 8);
  });
});
