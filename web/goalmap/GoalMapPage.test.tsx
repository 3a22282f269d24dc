import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, goalApi, planApi, wishApi } from '../core/api';
import type { Goal } from './goals';
import GoalMapPage from './GoalMapPage';
import { VIEW_KEY } from './goalList';
import { NodeActionMenu } from './NodeActionMenu';
import { goal, link, plan } from '../testing/goals';

const TODAY = '2026-03-10';

function serve(goals: Goal[], details: Record<string, Goal | Error>) {
  vi.spyOn(goalApi, 'list').mockResolvedValue({ items: goals, today: TODAY, total_count: goals.length });
  vi.spyOn(wishApi, 'list').mockResolvedValue({ items: [] });
  vi.spyOn(planApi, 'open').mockResolvedValue({ items: [plan('9', { title: '散步' })], today: TODAY });
  vi.spyOn(goalApi, 'detail').mockImplementation(async (id) => {
    const answer = details[String(id)];
    if (answer instanceof Error) throw answer;
    return answer;
  });
}

describe('GoalMapPage in the list view', () => {
  beforeEach(() => {
    localStorage.setItem(VIEW_KEY, 'list');
    // The list draws the lines in view: give the page, which scrolls here, a height.
    vi.spyOn(document.documentElement, 'clientHeight', 'get').mockReturnValue(800);
  });
  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it('shows the goals that answered with their links; a failed detail is said, not counted as no links', async () => {
    const parent = goal('1', { title: '健康' });
    const child = goal('2', { title: '跑步', parent_id: '1' });
    serve([parent, child], {
      '1': { ...parent, links: [link('L1', 'habit', 'h', { title: '早睡' })] },
      '2': new ApiError('网络错误', 0),
    });
    render(<GoalMapPage />);
    await screen.findByText('早睡');
    const active = screen.getByRole('button', { name: /^进行中\s*2$/ });
    expect(active).toHaveAttribute('aria-expanded', 'true');
    expect(screen.getByText('跑步').closest('.goal-row')).toHaveStyle({ paddingLeft: '36px' });
    expect(screen.getByText('散步')).toBeInTheDocument();
    const insight = screen.getByText(/2 个目标中/);
    expect(insight.textContent).toBe('2 个目标中 2 个进行中、至少 1 个有执行在喂 · 平均进度 0%');
    expect([...insight.querySelectorAll('.page-header__num')].map((num) => num.textContent)).toEqual(['2', '1', '0%']);
    expect(screen.getByRole('alert')).toHaveTextContent('1 个目标的关联没能加载');
    expect(screen.queryByText(/网络错误/)).toBeNull();
  });

  it('confirming 取消拆解 twice quickly sends one request and reloads', async () => {
    const parent = goal('1', { title: '健康' });
    const child = goal('2', { title: '跑步', parent_id: '1' });
    serve([parent, child], { '1': { ...parent, links: [] }, '2': { ...child, links: [] } });
    let finish: (value: unknown) => void = () => {};
    const setParent = vi.spyOn(goalApi, 'setParent').mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    render(<GoalMapPage />);
    fireEvent.contextMenu(await screen.findByText('跑步'), { clientX: 50, clientY: 60 });
    const menu = screen.getByRole('menu', { name: '目标「跑步」操作' });
    fireEvent.pointerDown(menu);
    await userEvent.click(within(menu).getByRole('menuitem', { name: '取消拆解' }));
    const dialog = screen.getByRole('dialog', { name: '取消拆解？' });
    expect(dialog).toHaveTextContent('「跑步」将提升为根目标，已关联的事项不受影响。');
    const confirm = within(dialog).getByRole('button', { name: '取消拆解' });
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    expect(setParent).toHaveBeenCalledTimes(1);
    expect(setParent).toHaveBeenCalledWith('2', null);
    await act(async () => finish({}));
    await screen.findByText('✓ 已取消拆解');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: '取消拆解？' })).toBeNull());
    expect(goalApi.list).toHaveBeenCalledTimes(2);
  });

  it.each([
    { status: 404, what: 'a goal that is gone reads the goals again', lists: 2 },
    { status: 422, what: 'any other refusal does not', lists: 1 },
  ])('a refused 取消拆解: $what', async ({ status, lists }) => {
    const parent = goal('1', { title: '健康' });
    const child = goal('2', { title: '跑步', parent_id: '1' });
    serve([parent, child], { '1': { ...parent, links: [] }, '2': { ...child, links: [] } });
    vi.spyOn(goalApi, 'setParent').mockRejectedValue(new ApiError('目标不存在', status));
    render(<GoalMapPage />);
    fireEvent.contextMenu(await screen.findByText('跑步'), { clientX: 50, clientY: 60 });
    const menu = screen.getByRole('menu', { name: '目标「跑步」操作' });
    fireEvent.pointerDown(menu);
    await userEvent.click(within(menu).getByRole('menuitem', { name: '取消拆解' }));
    await userEvent.click(within(screen.getByRole('dialog', { name: '取消拆解？' })).getByRole('button', { name: '取消拆解' }));
    await screen.findByText('✕ 目标不存在');
    await waitFor(() => expect(goalApi.list).toHaveBeenCalledTimes(lists));
    await act(async () => {});
    expect(goalApi.list).toHaveBeenCalledTimes(lists);
  });

  it('reads the goals again when the page becomes visible again', async () => {
    serve([goal('1', { title: '健康' })], { '1': { ...goal('1'), links: [] } });
    render(<GoalMapPage />);
    await screen.findByText('健康');
    expect(goalApi.list).toHaveBeenCalledTimes(1);
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    fireEvent(document, new Event('visibilitychange'));
    expect(goalApi.list).toHaveBeenCalledTimes(1);
    visibility.mockReturnValue('visible');
    fireEvent(document, new Event('visibilitychange'));
    await waitFor(() => expect(goalApi.list).toHaveBeenCalledTimes(2));
  });

  it('shows the error with a retry when the goal list fails', async () => {
    vi.spyOn(goalApi, 'list').mockRejectedValue(new ApiError('服务器开小差了', 500));
    vi.spyOn(wishApi, 'list').mockResolvedValue({ items: [] });
    vi.spyOn(planApi, 'open').mockResolvedValue({ items: [], today: TODAY });
    render(<GoalMapPage />);
    expect(await screen.findByText('服务器开小差了', { selector: 'span' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '重试' })).toBeInTheDocument();
  });
});

describe('NodeActionMenu', () => {
  it('ignores pointer clicks until a pointer-down after opening, and closes on Escape', async () => {
    const onClose = vi.fn();
    const onSelect = vi.fn();
    render(
      <NodeActionMenu title="跑步" kindLabel="目标" mobile={false} x={5} y={5} onClose={onClose} items={[{ key: 'a', label: '查看详情', danger: false, onSelect }]} />,
    );
    const item = screen.getByRole('menuitem', { name: '查看详情' });
    // A pointer's click counts clicks (detail); the keyboard's does not.
    fireEvent.click(item, { detail: 1 });
    expect(onSelect).not.toHaveBeenCalled();
    fireEvent.pointerDown(item);
    fireEvent.click(item, { detail: 1 });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onSelect).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  /** A card that opens the menu, as the page does: the menu goes when it closes. */
  function CardWithMenu({ mobile, onSelect }: { mobile: boolean; onSelect: (key: string) => void }) {
    const [open, setOpen] = useState(false);
    const item = (key: string, label: string) => ({ key, label, danger: false, onSelect: () => onSelect(key) });
    return (
      <>
        <button type="button" onClick={() => setOpen(true)}>
          卡片
        </button>
        {open && (
          <NodeActionMenu
            title="跑步"
            kindLabel="目标"
            mobile={mobile}
            x={5}
            y={5}
            onClose={() => setOpen(false)}
            items={[item('detail', '查看详情'), item('split', '目标拆分'), item('create-plan', '创建计划')]}
          />
        )}
      </>
    );
  }

  it.each([
    { mobile: false, cancel: [] },
    { mobile: true, cancel: ['取消'] },
  ])('works from the keyboard alone (mobile $mobile): focus on the first item, arrows, Enter and Space choose, Escape goes back', async ({ mobile, cancel }) => {
    const onSelect = vi.fn();
    render(<CardWithMenu mobile={mobile} onSelect={onSelect} />);
    const card = screen.getByRole('button', { name: '卡片' });
    const items = ['查看详情', '目标拆分', '创建计划', ...cancel];
    const focused = () => document.activeElement?.textContent;
    const open = async () => {
      card.focus();
      await userEvent.keyboard('{Enter}');
      expect(focused()).toBe('查看详情');
    };

    await open();
    const walked = [];
    for (let i = 0; i < items.length; i++) {
      walked.push(focused());
      await userEvent.keyboard('{ArrowDown}');
    }
    expect(walked).toEqual(items);
    expect(focused()).toBe('查看详情');
    await userEvent.keyboard('{ArrowUp}');
    expect(focused()).toBe(items.at(-1));
    await userEvent.keyboard('{Home}{ArrowDown}{Enter}');
    expect(onSelect).toHaveBeenLastCalledWith('split');
    expect(card).toHaveFocus();

    await open();
    await userEvent.keyboard('{End}');
    if (mobile) {
      await userEvent.keyboard(' ');
      expect(card).toHaveFocus();
      await open();
      await userEvent.keyboard('{End}{ArrowUp}');
    }
    await userEvent.keyboard(' ');
    expect(onSelect).toHaveBeenLastCalledWith('create-plan');
    expect(onSelect).toHaveBeenCalledTimes(2);

    await open();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByText('目标拆分')).toBeNull();
    expect(card).toHaveFocus();
  });
});
