import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { learnServiceDay, type Plan, planApi } from '../../core/api';
import { PlansCard } from './PlansCard';
import { makePlan } from '../../testing/plans';

const DAY = '2024-03-13';

function mockList(plans: Plan[], today = DAY) {
  return vi.spyOn(planApi, 'list').mockResolvedValue({ today, items: plans } as never);
}

const renderCard = (query = '') =>
  render(
    <MemoryRouter initialEntries={[`/profile?tab=plan${query}`]}>
      <PlansCard />
    </MemoryRouter>,
  );

describe('PlansCard', () => {
  afterEach(() => vi.restoreAllMocks());

  it('asks for the range around the service\'s day, not the device\'s', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 2, 15, 9));
    const list = mockList([makePlan({ id: 1, title: '复盘' })]);
    renderCard('&days=7');
    await waitFor(() => expect(list).toHaveBeenLastCalledWith('2024-03-07', '2024-04-12'));
    expect(await screen.findByText('复盘')).toBeInTheDocument();
    vi.useRealTimers();
  });

  it('moves on to the service\'s next day: the list is read around it and the form\'s 今天 is that day', async () => {
    const list = mockList([makePlan({ id: 1, title: '复盘', plan_date: DAY })]);
    renderCard();
    expect(await screen.findByText('今天')).toBeInTheDocument();
    list.mockResolvedValue({ today: '2024-03-14', items: [makePlan({ id: 1, title: '复盘', plan_date: DAY })] } as never);
    act(() => learnServiceDay('2024-03-14'));
    await waitFor(() => expect(list).toHaveBeenLastCalledWith('2024-02-14', '2024-04-13'));
    expect(await screen.findByText('昨天')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '新建计划' }));
    await userEvent.click(screen.getByRole('button', { name: /^计划日/ }));
    await userEvent.click(within(screen.getByRole('dialog', { name: '计划日' })).getByRole('button', { name: '今天' }));
    expect(screen.getByRole('button', { name: /^计划日/ })).toHaveTextContent('2024-03-14');
  });

  it('shows the error state with a retry while no list was shown', async () => {
    const list = vi.spyOn(planApi, 'list').mockRejectedValueOnce(new Error('服务暂不可用'));
    renderCard();
    expect(await screen.findByText('服务暂不可用')).toBeInTheDocument();
    expect(screen.queryByText(/^近 \d+ 天/)).toBeNull();
    list.mockResolvedValue({ today: DAY, items: [makePlan({ id: 1, title: '复盘' })] } as never);
    await userEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(await screen.findByText('复盘')).toBeInTheDocument();
    expect(screen.getByText(/^近 \d+ 天 1 条 · 完成 0/)).toBeInTheDocument();
  });

  it('moves all overdue plans to today one at a time; a failure puts that plan back', async () => {
    mockList([
      makePlan({ id: 1, title: '甲', plan_date: '2024-03-10' }),
      makePlan({ id: 2, title: '乙', plan_date: '2024-03-11' }),
      makePlan({ id: 3, title: '丙', plan_date: DAY }),
    ]);
    const update = vi
      .spyOn(planApi, 'update')
      .mockRejectedValueOnce(new Error('失败'))
      .mockImplementation(async (id, changes) => makePlan({ id, title: '乙', ...(changes as Partial<Plan>) }));
    renderCard();
    expect(await screen.findByText('2 项逾期未完成')).toBeInTheDocument();
    expect(screen.getByText('近 30 天 3 条 · 完成 0 · 逾期 2')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '全部顺延到今天' }));
    await waitFor(() => expect(screen.getByText('1 项逾期未完成')).toBeInTheDocument());
    expect(update.mock.calls.map(([id, changes]) => [id, changes])).toEqual([
      [1, { plan_date: DAY }],
      [2, { plan_date: DAY }],
    ]);
    expect(screen.getByRole('button', { name: '全部顺延到今天' })).toBeEnabled();
  });

  it('keeps plans with an unknown service day in one unlabelled section and offers no moving', async () => {
    mockList([makePlan({ id: 1, title: '甲', plan_date: '2024-03-10' })], '');
    renderCard('&status=todo');
    expect(await screen.findByText('甲')).toBeInTheDocument();
    expect(screen.queryByText(/逾期/)).toBeNull();
    expect(screen.queryByText(/已到期/)).toBeNull();
  });

  it('deletes a plan after the confirmation', async () => {
    mockList([makePlan({ id: 1, title: '甲' }), makePlan({ id: 2, title: '乙' })]);
    const remove = vi.spyOn(planApi, 'remove').mockResolvedValue(undefined);
    renderCard();
    const row = (await screen.findByText('乙')).closest('.swipe-row') as HTMLElement;
    await userEvent.click(within(row).getAllByRole('button', { name: '删除' }).at(-1)!);
    expect(screen.getByText('删除计划「乙」？删除后从列表移除。')).toBeInTheDocument();
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(screen.queryByText('乙')).toBeNull());
    expect(remove).toHaveBeenCalledWith(2);
  });

  it('names the check button of a done plan after its completion record', async () => {
    mockList([makePlan({ id: 1, title: '甲', done: true })]);
    renderCard();
    expect(await screen.findByRole('button', { name: '查看「甲」的完成记录' })).toBeInTheDocument();
  });
});
