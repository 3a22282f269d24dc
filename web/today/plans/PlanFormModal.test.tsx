import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { type Plan, planApi } from '../../core/api';
import { DatePicker } from '../../core/ui/DatePicker';
import { PlanFormModal } from './PlanFormModal';
import { makePlan } from '../../testing/plans';

const TODAY = '2024-03-13';

const plan = (over: Partial<Plan> = {}): Plan => makePlan({ id: 7, plan_date: TODAY, color: '#3E7C6B', importance: 2, ...over });

function renderForm(original: Plan | null) {
  const handlers = { onClose: vi.fn(), onCreated: vi.fn(), onUpdated: vi.fn() };
  render(<PlanFormModal open original={original} today={TODAY} {...handlers} />);
  return handlers;
}

const pickDay = async (label: string, day: number) => {
  await userEvent.click(screen.getByRole('button', { name: new RegExp(`^${label} `) }));
  const popover = screen.getByRole('dialog', { name: label });
  await userEvent.click(within(popover).getByRole('button', { name: `2024-03-${String(day).padStart(2, '0')}` }));
};

describe('PlanFormModal', () => {
  afterEach(() => vi.restoreAllMocks());

  it('creates a plan for tomorrow by default', async () => {
    const create = vi.spyOn(planApi, 'create').mockResolvedValue(plan({ id: 9 }));
    const { onCreated } = renderForm(null);
    // The name carries the day shown, as axe asks of a control whose name differs from its text.
    expect(screen.getByRole('button', { name: '计划日 2024-03-14 周四' })).toHaveTextContent('2024-03-14 周四');
    await userEvent.type(screen.getByLabelText('内容'), '  交材料 ');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    await waitFor(() => expect(onCreated).toHaveBeenCalled());
    expect(create.mock.calls[0][0]).toMatchObject({ title: '交材料', note: null, plan_date: '2024-03-14', importance: null, urgency: null });
  });

  it('refuses a blank title', async () => {
    const create = vi.spyOn(planApi, 'create');
    renderForm(null);
    await userEvent.type(screen.getByLabelText('内容'), '   ');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(screen.getByText('计划内容不能为空')).toBeInTheDocument();
    expect(create).not.toHaveBeenCalled();
  });

  it('asks before creating a plan for a past day', async () => {
    const create = vi.spyOn(planApi, 'create').mockResolvedValue(plan());
    renderForm(null);
    await userEvent.type(screen.getByLabelText('内容'), '补记');
    await pickDay('计划日', 12);
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(screen.getByText('补记过去的计划？')).toBeInTheDocument();
    expect(create).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: '仍然创建' }));
    await waitFor(() => expect(create).toHaveBeenCalledTimes(1));
    expect(create.mock.calls[0][0]).toMatchObject({ plan_date: '2024-03-12' });
  });

  it('saves a past plan without asking and sends none of its locked fields', async () => {
    const past = plan({ plan_date: '2024-03-10', color: null });
    const update = vi.spyOn(planApi, 'update').mockResolvedValue(past);
    renderForm(past);
    expect(screen.getByLabelText('内容')).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: '橙色' }));
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(update).toHaveBeenCalled());
    expect(update.mock.calls[0][1]).toEqual({ color: '#F3922B' });
    expect(screen.queryByText('顺延到过去的日期？')).toBeNull();
  });

  it('closes without a request when nothing changed', async () => {
    const update = vi.spyOn(planApi, 'update');
    const { onClose } = renderForm(plan());
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    expect(onClose).toHaveBeenCalled();
    expect(update).not.toHaveBeenCalled();
  });

  it('sends only what changed, "默认" as a null colour', async () => {
    const update = vi.spyOn(planApi, 'update').mockResolvedValue(plan());
    renderForm(plan());
    await userEvent.type(screen.getByLabelText('备注'), ' 带上附件 ');
    await userEvent.click(screen.getByRole('button', { name: '默认' }));
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(update).toHaveBeenCalled());
    expect(update.mock.calls[0][1]).toEqual({ note: '带上附件', color: null });
  });

  it('keeps the form and its input when the request fails', async () => {
    vi.spyOn(planApi, 'create').mockRejectedValue(new Error('网络异常'));
    const { onCreated } = renderForm(null);
    await userEvent.type(screen.getByLabelText('内容'), '交材料');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    await waitFor(() => expect(screen.getByRole('button', { name: '创建' })).toBeEnabled());
    expect(screen.getByLabelText('内容')).toHaveValue('交材料');
    expect(onCreated).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'a new plan may leave its day to the service', original: null, clearable: true },
    { name: 'a saved plan keeps a day', original: plan(), clearable: false },
  ])('the day field: $name', async ({ original, clearable }) => {
    renderForm(original);
    await userEvent.click(screen.getByRole('button', { name: /^计划日 / }));
    const popover = screen.getByRole('dialog', { name: '计划日' });
    expect(within(popover).queryByRole('button', { name: '清除' }) !== null).toBe(clearable);
  });

  it('Escape in an open date picker closes only the popover', async () => {
    const { onClose } = renderForm(null);
    await userEvent.click(screen.getByRole('button', { name: /^计划日 / }));
    expect(screen.getByRole('dialog', { name: '计划日' })).toBeInTheDocument();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: '计划日' })).toBeNull();
    expect(screen.getByRole('dialog', { name: '新建计划' })).toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('DatePicker bounds', () => {
  afterEach(() => vi.useRealTimers());

  it('keeps months, days and "今天" inside min and max', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 4, 20, 10));
    render(<DatePicker value="2024-03-20" min="2024-03-05" max="2024-04-30" onChange={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: /^选择日期 / }));
    expect(screen.getByText('2024年3月')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '上个月' })).toBeDisabled();
    expect(screen.getByRole('button', { name: '2024-03-04' })).toBeDisabled();
    expect(screen.getByRole('button', { name: '2024-03-05' })).toBeEnabled();
    expect(screen.getByRole('button', { name: '今天' })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: '下个月' }));
    expect(screen.getByRole('button', { name: '下个月' })).toBeDisabled();
  });

  it('"今天" is the service\'s day, a day behind the device\'s: it opens on that month, marks it and sets it', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 4, 1, 10));
    const onChange = vi.fn();
    render(<DatePicker value="" today="2024-04-30" onChange={onChange} />);
    await userEvent.click(screen.getByRole('button', { name: '选择日期' }));
    expect(screen.getByText('2024年4月')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '2024-04-30' })).toHaveClass('dp-day--today');
    await userEvent.click(screen.getByRole('button', { name: '今天' }));
    expect(onChange).toHaveBeenCalledWith('2024-04-30');
  });

  it('opens on the month of min when the value lies before it, and clears', async () => {
    const onChange = vi.fn();
    render(<DatePicker value="2023-12-31" min="2024-02-01" onChange={onChange} />);
    await userEvent.click(screen.getByRole('button', { name: /^选择日期 / }));
    expect(screen.getByText('2024年2月')).toBeInTheDocument();
    // 1 February 2024 is a Thursday: three blanks before it in a Monday-first grid.
    const grid = screen.getByRole('button', { name: '2024-02-01' }).parentElement!;
    expect(Array.from(grid.children).findIndex((cell) => cell.textContent === '1')).toBe(3);
    expect(screen.getByRole('button', { name: '2024-02-29' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '清除' }));
    expect(onChange).toHaveBeenCalledWith('');
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
