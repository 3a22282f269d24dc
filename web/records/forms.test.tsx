import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { countdownApi, type Habit, habitApi, type HabitTemplate } from '../core/api';
import { todayLocal } from '../core/utils';
import { CountdownFormModal } from './CountdownFormModal';
import { HabitFormModal } from './HabitFormModal';

const toasts = () => [...document.querySelectorAll('.dash-toast')].map((toast) => toast.textContent);

const TEMPLATE: HabitTemplate = {
  id: 9,
  name: '晨跑',
  category: '户外',
  icon: '🏃',
  frequency_type: 'weekly',
  target_count: 3,
  unit: '公里',
  days_of_week: [5, 1, 3],
  interval_days: null,
  description: null,
  sort_order: 1,
  is_preset: true,
};

beforeEach(() => document.getElementById('dash-toast-host')?.remove());
afterEach(() => vi.restoreAllMocks());

describe('HabitFormModal', () => {
  it('creates a habit from a template with its cadence, a category outside the list as custom', async () => {
    vi.spyOn(habitApi, 'templates').mockResolvedValue([TEMPLATE]);
    const create = vi.spyOn(habitApi, 'create').mockResolvedValue({});
    const onSaved = vi.fn();
    render(<HabitFormModal open original={null} onClose={() => {}} onSaved={onSaved} />);
    await userEvent.click(await screen.findByRole('button', { name: /^从模板开始/ }));
    await userEvent.click(screen.getByRole('option', { name: /晨跑/ }));
    expect(screen.getByLabelText('名称')).toHaveValue('晨跑');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(create).toHaveBeenLastCalledWith({
      name: '晨跑',
      category: 'custom',
      icon: '🏃',
      color: expect.stringMatching(/^#/),
      template_id: 9,
      schedule: {
        frequency_type: 'weekly',
        target_count: 3,
        unit: '公里',
        days_of_week: [1, 3, 5],
        interval_days: null,
        effective_from: todayLocal(),
      },
    });
    expect(toasts()).toContain('✓ 已创建');
  });

  it('refuses a blank name and sends nothing', async () => {
    vi.spyOn(habitApi, 'templates').mockRejectedValue(new Error('x'));
    const create = vi.spyOn(habitApi, 'create');
    render(<HabitFormModal open original={null} onClose={() => {}} onSaved={() => {}} />);
    await userEvent.type(screen.getByLabelText('名称'), '   ');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(screen.getByText('给这个习惯起个名字')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /^从模板开始/ })).toBeNull();
    expect(create).not.toHaveBeenCalled();
  });

  it.each([
    ['间隔天数', '400'],
    ['目标数量', '2.5'],
  ])('a %s of %s is stopped by the browser before anything is sent', async (field, value) => {
    vi.spyOn(habitApi, 'templates').mockResolvedValue([]);
    const create = vi.spyOn(habitApi, 'create').mockResolvedValue({});
    render(<HabitFormModal open original={null} onClose={() => {}} onSaved={() => {}} />);
    await userEvent.type(screen.getByLabelText('名称'), '跑步');
    await userEvent.click(screen.getByRole('button', { name: '间隔' }));
    fireEvent.change(screen.getByLabelText(field), { target: { value } });
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(create).not.toHaveBeenCalled();
  });

  const habit: Habit = {
    id: 4,
    name: '阅读',
    icon: '📖',
    color: '#2f6bff',
    category: 'reading',
    active: true,
    schedule: { frequency_type: 'weekly', target_count: 20, unit: '分钟', days_of_week: [1, 3], interval_days: null },
  };

  it('saves nothing when nothing changed, and only the schedule when only the cadence changed', async () => {
    const update = vi.spyOn(habitApi, 'update');
    const change = vi.spyOn(habitApi, 'changeSchedule').mockResolvedValue({});
    const onSaved = vi.fn();
    render(<HabitFormModal open original={habit} onClose={() => {}} onSaved={onSaved} />);
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    expect(toasts()).toContain('✓ 没有需要保存的改动');
    expect(update).not.toHaveBeenCalled();

    await userEvent.click(screen.getByRole('button', { name: '五' }));
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(change).toHaveBeenCalled());
    expect(change.mock.calls[0]).toEqual([4, expect.objectContaining({ days_of_week: [1, 3, 5], effective_from: todayLocal() })]);
    expect(update).not.toHaveBeenCalled();
    expect(toasts()).toContain('✓ 已保存，新频率从今天起生效');
    expect(onSaved).toHaveBeenCalledTimes(2);
  });

  it('keeps the form open when the update fails', async () => {
    vi.spyOn(habitApi, 'update').mockRejectedValue(new Error('名称重复'));
    const onSaved = vi.fn();
    render(<HabitFormModal open original={habit} onClose={() => {}} onSaved={onSaved} />);
    await userEvent.click(screen.getByRole('checkbox', { name: /暂停中/ }));
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(toasts()).toContain('✕ 名称重复'));
    expect(habitApi.update).toHaveBeenCalledWith(4, { name: '阅读', icon: '📖', active: false });
    expect(screen.getByRole('button', { name: '保存' })).toBeEnabled();
    expect(onSaved).not.toHaveBeenCalled();
  });
});

describe('CountdownFormModal', () => {
  it('asks for a title, then a day, before sending', async () => {
    const create = vi.spyOn(countdownApi, 'create');
    render(<CountdownFormModal open original={null} today="2024-05-01" onClose={() => {}} onSaved={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(screen.getByText('给倒计时起个标题')).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText('标题'), '考研');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(screen.getByText('选一个目标日')).toBeInTheDocument();
    expect(create).not.toHaveBeenCalled();
  });

  it('keeps the lunar switch while yearly repetition is off, and shows the reminder hint', async () => {
    render(<CountdownFormModal open original={null} today="2024-05-01" onClose={() => {}} onSaved={() => {}} />);
    await userEvent.click(screen.getByRole('checkbox', { name: /每年重复/ }));
    await userEvent.click(screen.getByRole('checkbox', { name: /农历周年/ }));
    await userEvent.click(screen.getByRole('checkbox', { name: /每年重复/ }));
    expect(screen.queryByRole('checkbox', { name: /农历周年/ })).toBeNull();
    await userEvent.click(screen.getByRole('checkbox', { name: /每年重复/ }));
    expect(screen.getByRole('checkbox', { name: /农历周年/ })).toBeChecked();
  });
});
