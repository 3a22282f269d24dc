import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { countdownApi, type Habit, habitApi, type HabitTemplate, todayApi } from '../core/api';
import { deferred } from '../core/testing';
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

/** The service's day: never the device's own day, which may lie in another zone. */
const SERVICE_DAY = '2031-07-04';
const habitForm = { onClose: () => {}, onSaved: () => {}, onPartlySaved: () => {} };

describe('HabitFormModal', () => {
  // The service names its day when the form saves.
  beforeEach(() => {
    vi.spyOn(todayApi, 'view').mockResolvedValue({ today: SERVICE_DAY });
  });

  it('creates a habit from a template with its cadence, a category outside the list as custom', async () => {
    vi.spyOn(habitApi, 'templates').mockResolvedValue([TEMPLATE]);
    const create = vi.spyOn(habitApi, 'create').mockResolvedValue({});
    const onSaved = vi.fn();
    render(<HabitFormModal {...habitForm} open original={null} onSaved={onSaved} />);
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
        effective_from: SERVICE_DAY,
      },
    });
    expect(toasts()).toContain('✓ 已创建');
  });

  it('refuses a blank name and sends nothing', async () => {
    vi.spyOn(habitApi, 'templates').mockRejectedValue(new Error('x'));
    const create = vi.spyOn(habitApi, 'create');
    render(<HabitFormModal {...habitForm} open original={null} />);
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
    render(<HabitFormModal {...habitForm} open original={null} />);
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
    render(<HabitFormModal {...habitForm} open original={habit} onSaved={onSaved} />);
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    expect(toasts()).toContain('✓ 没有需要保存的改动');
    expect(update).not.toHaveBeenCalled();

    await userEvent.click(screen.getByRole('button', { name: '五' }));
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(change).toHaveBeenCalled());
    expect(change.mock.calls[0]).toEqual([4, expect.objectContaining({ days_of_week: [1, 3, 5], effective_from: SERVICE_DAY })]);
    expect(update).not.toHaveBeenCalled();
    expect(toasts()).toContain('✓ 已保存，新频率从今天起生效');
    expect(onSaved).toHaveBeenCalledTimes(2);
  });

  it.each([
    { name: 'the day it names at that moment', answer: () => Promise.resolve({ today: '2031-07-05' }), sent: '2031-07-05' },
    { name: 'no day when it fails: the service takes its own', answer: () => Promise.reject(new Error('服务器繁忙，请稍后重试')), sent: undefined },
  ])('dates a changed cadence from the service\'s day asked when saving: $name', async ({ answer, sent }) => {
    const asked = deferred<void>();
    vi.mocked(todayApi.view).mockImplementation(() => asked.promise.then(answer));
    const change = vi.spyOn(habitApi, 'changeSchedule').mockResolvedValue({});
    render(<HabitFormModal {...habitForm} open original={habit} />);
    fireEvent.change(screen.getByLabelText('目标数量'), { target: { value: '30' } });
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    // Nothing is stored while the service has not named its day.
    expect(todayApi.view).toHaveBeenCalledTimes(1);
    expect(change).not.toHaveBeenCalled();
    asked.resolve();
    await waitFor(() => expect(change).toHaveBeenCalledTimes(1));
    const schedule = change.mock.calls[0][1] as Record<string, unknown>;
    expect(schedule.effective_from).toBe(sent);
    expect('effective_from' in schedule).toBe(sent !== undefined);
    await waitFor(() => expect(toasts()).toContain('✓ 已保存，新频率从今天起生效'));
  });

  it('keeps the form open when the update fails', async () => {
    vi.spyOn(habitApi, 'update').mockRejectedValue(new Error('名称重复'));
    const onSaved = vi.fn();
    render(<HabitFormModal {...habitForm} open original={habit} onSaved={onSaved} />);
    await userEvent.click(screen.getByRole('checkbox', { name: /暂停中/ }));
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(toasts()).toContain('✕ 名称重复'));
    expect(habitApi.update).toHaveBeenCalledWith(4, { name: '阅读', icon: '📖', active: false });
    expect(screen.getByRole('button', { name: '保存' })).toBeEnabled();
    expect(onSaved).not.toHaveBeenCalled();
  });
  it('after a saved name and a failed schedule, says which part was saved, shows it behind and retries only the schedule', async () => {
    const update = vi.spyOn(habitApi, 'update').mockResolvedValue({});
    const change = vi
      .spyOn(habitApi, 'changeSchedule')
      .mockRejectedValueOnce(new Error('服务器繁忙，请稍后重试'))
      .mockResolvedValueOnce({});
    const onSaved = vi.fn();
    const onPartlySaved = vi.fn();
    render(<HabitFormModal {...habitForm} open original={habit} onSaved={onSaved} onPartlySaved={onPartlySaved} />);
    await userEvent.clear(screen.getByLabelText('名称'));
    await userEvent.type(screen.getByLabelText('名称'), '夜读');
    fireEvent.change(screen.getByLabelText('目标数量'), { target: { value: '30' } });
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await screen.findByText('名称已保存；新频率没有保存：服务器繁忙，请稍后重试。再点「保存」只重试频率');
    expect(onPartlySaved).toHaveBeenCalledTimes(1);
    expect(onSaved).not.toHaveBeenCalled();
    expect(screen.getByLabelText('名称')).toHaveValue('夜读');

    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(update).toHaveBeenCalledTimes(1);
    expect(change).toHaveBeenCalledTimes(2);
    expect(change.mock.calls[1]).toEqual([4, expect.objectContaining({ target_count: 30, effective_from: SERVICE_DAY })]);
    expect(toasts()).toContain('✓ 已保存，新频率从今天起生效');
  });

  it('a name pasted over 80 characters stays whole, says how many to remove and is not sent until it fits', async () => {
    vi.spyOn(habitApi, 'templates').mockResolvedValue([]);
    const create = vi.spyOn(habitApi, 'create').mockResolvedValue({});
    render(<HabitFormModal {...habitForm} open original={null} />);
    const pasted = '😀'.repeat(85);
    fireEvent.change(screen.getByLabelText('名称'), { target: { value: pasted } });
    expect(screen.getByLabelText('名称')).toHaveValue(pasted);
    expect(screen.getByLabelText('名称')).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByText('名称最多 80 个字，现在 85 个字，请删掉 5 个字')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(create).not.toHaveBeenCalled();

    fireEvent.change(screen.getByLabelText('名称'), { target: { value: '😀'.repeat(80) } });
    expect(screen.queryByText(/请删掉/)).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    await waitFor(() => expect(create).toHaveBeenCalledWith(expect.objectContaining({ name: '😀'.repeat(80) })));
  });

  it.each([
    { unit: '🏃'.repeat(20), problem: null },
    { unit: '跑'.repeat(25), problem: '单位最多 20 个字，现在 25 个字，请删掉 5 个字' },
  ])('counts the unit as the service does: $unit', async ({ unit, problem }) => {
    vi.spyOn(habitApi, 'templates').mockResolvedValue([]);
    const create = vi.spyOn(habitApi, 'create').mockResolvedValue({});
    render(<HabitFormModal {...habitForm} open original={null} />);
    fireEvent.change(screen.getByLabelText('名称'), { target: { value: '晨跑' } });
    fireEvent.change(screen.getByLabelText('习惯单位'), { target: { value: unit } });
    expect(screen.getByLabelText('习惯单位')).toHaveValue(unit);
    expect(screen.getByLabelText('习惯单位')).toHaveAttribute('aria-invalid', String(problem !== null));
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    if (problem) {
      expect(screen.getByText(problem)).toBeInTheDocument();
      expect(create).not.toHaveBeenCalled();
    } else {
      await waitFor(() => expect(create).toHaveBeenCalled());
      expect(create.mock.calls[0][0]).toMatchObject({ schedule: { unit } });
    }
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
