import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { SWIPE_ACTION_WIDTH, SwipeProvider, SwipeRow } from './SwipeRow';

const WIDTH = 2 * SWIPE_ACTION_WIDTH;
const actions = [
  { key: 'edit', label: '编辑', tone: 'act' as const, onClick: vi.fn() },
  { key: 'delete', label: '删除', tone: 'del' as const, onClick: vi.fn() },
];

function rows(activate = vi.fn()) {
  render(
    <SwipeProvider>
      {['a', 'b'].map((id) => (
        <SwipeRow key={id} id={id} activate={activate} actions={actions}>
          {`row ${id}`}
        </SwipeRow>
      ))}
    </SwipeProvider>,
  );
  return activate;
}

const row = (id: string) => screen.getByText(`row ${id}`).closest('.swipe-row') as HTMLElement;
const isOpen = (id: string) => row(id).classList.contains('swipe-row--open');

function swipe(element: HTMLElement, dx: number, dy = 0) {
  fireEvent.touchStart(element, { touches: [{ clientX: 200, clientY: 100 }] });
  fireEvent.touchMove(element, { touches: [{ clientX: 200 + dx / 2, clientY: 100 + dy / 2 }] });
  fireEvent.touchMove(element, { touches: [{ clientX: 200 + dx, clientY: 100 + dy }] });
  fireEvent.touchEnd(element, { touches: [] });
}

describe('SwipeRow', () => {
  it.each([
    ['39% of the strip', -0.39 * WIDTH, 0, false],
    ['40% of the strip', -0.4 * WIDTH, 0, true],
    ['a vertical swipe', -30, -60, false],
  ])('%s -> open %s', (_name, dx, dy, open) => {
    rows();
    swipe(row('a'), dx, dy);
    expect(isOpen('a')).toBe(open);
  });

  it('keeps one row open per provider and closes on a touch outside', () => {
    rows();
    swipe(row('a'), -WIDTH);
    swipe(row('b'), -WIDTH);
    expect([isOpen('a'), isOpen('b')]).toEqual([false, true]);
    fireEvent.touchStart(document.body, { touches: [{ clientX: 0, clientY: 0 }] });
    expect(isOpen('b')).toBe(false);
  });

  it('a tap on an open row closes it without activating; a tap on a closed row activates', () => {
    const activate = rows();
    swipe(row('a'), -WIDTH);
    fireEvent.click(row('a'));
    expect(activate).not.toHaveBeenCalled();
    fireEvent.click(row('a'));
    expect(isOpen('a')).toBe(false);
    expect(activate).not.toHaveBeenCalled();
    fireEvent.click(row('a'));
    expect(activate).toHaveBeenCalledTimes(1);
  });

  it.each([true, false])('clickable %s: the content is a focusable button beside the action buttons, or no button', (clickable) => {
    render(
      <SwipeRow id="a" clickable={clickable} activate={vi.fn()} actions={actions}>
        row a
      </SwipeRow>,
    );
    const content = screen.queryByRole('button', { name: 'row a' });
    expect(row('a').getAttribute('role')).toBeNull();
    if (!clickable) return expect(content).toBeNull();
    expect(content?.getAttribute('tabindex')).toBe('0');
    expect(content?.querySelector('button')).toBeNull();
  });

  it('a strip button runs its action without reaching the row', () => {
    const activate = rows();
    fireEvent.click(row('a').querySelector('.swipe-row__act--del')!);
    expect(actions[1].onClick).toHaveBeenCalled();
    expect(activate).not.toHaveBeenCalled();
  });
});
