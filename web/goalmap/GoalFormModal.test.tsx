import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError, goalApi, type Habit, habitApi, type Note, noteApi } from '../core/api';
import type { Goal } from './goals';
import { GoalFormModal } from './GoalFormModal';
import { goal, link } from '../testing/goals';

const TODAY = '2026-03-10';

function renderForm(props: { original?: Goal | null; presetParent?: Goal | null; allGoals?: Goal[] } = {}) {
  const handlers = { onClose: vi.fn(), onSaved: vi.fn() };
  render(
    <GoalFormModal
      open
      original={props.original ?? null}
      presetParent={props.presetParent ?? null}
      today={TODAY}
      allGoals={props.allGoals ?? []}
      {...handlers}
    />,
  );
  return handlers;
}

const habit = (id: string, unit: string | null): Habit => ({
  id,
  name: `习惯${id}`,
  icon: null,
  active: true,
  schedule: unit === null ? null : { frequency_type: 'daily', target_count: 1, unit, days_of_week: null, interval_days: null },
});

describe('GoalFormModal', () => {
  afterEach(() => vi.restoreAllMocks());

  it('creates a rollup goal from a name alone', async () => {
    const create = vi.spyOn(goalApi, 'create').mockResolvedValue({});
    const { onSaved } = renderForm();
    await userEvent.type(screen.getByLabelText('名称'), ' 健康 ');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(create).toHaveBeenCalledWith({ title: '健康', note: null, goal_type: 'rollup', color: null, parent_id: null });
    expect(screen.getByText('✓ 目标已创建')).toBeInTheDocument();
  });

  it('locks the decomposed goal as parent and sends it', async () => {
    const create = vi.spyOn(goalApi, 'create').mockResolvedValue({});
    renderForm({ presetParent: goal('A', { title: '上层' }) });
    const locked = screen.getByLabelText('上层目标（已锁定）');
    expect(locked).toHaveTextContent('上层');
    expect(locked).toHaveTextContent('已锁定');
    await userEvent.type(screen.getByLabelText('名称'), '子目标');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    await waitFor(() => expect(create).toHaveBeenCalled());
    expect(create.mock.calls[0][0]).toMatchObject({ parent_id: 'A' });
  });

  it('keeps a pasted name over the limit whole, says so at once and sends nothing until it fits', async () => {
    const create = vi.spyOn(goalApi, 'create').mockResolvedValue({});
    renderForm();
    const name = screen.getByLabelText('名称');
    await userEvent.click(name);
    await userEvent.paste('长'.repeat(200));
    expect(name).toHaveValue('长'.repeat(200));
    expect(screen.getByText('名称最多 100 个字，现在 200 个字，请删掉 100 个字')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(create).not.toHaveBeenCalled();
    fireEvent.change(name, { target: { value: '长'.repeat(100) } });
    expect(screen.queryByText(/名称最多/)).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    await waitFor(() => expect(create).toHaveBeenCalled());
  });

  it('counts the unit as the service does: 16 emoji go out whole, 25 Chinese characters stay whole and are refused', async () => {
    vi.spyOn(goalApi, 'detail').mockResolvedValue({ ...goal('A'), links: [] });
    const update = vi.spyOn(goalApi, 'update').mockResolvedValue({});
    const { onSaved } = renderForm({ original: goal('A', { goal_type: 'metric', unit: 'kg', target_value: 65 }) });
    const unit = screen.getByLabelText('目标单位');
    fireEvent.change(unit, { target: { value: '跑'.repeat(25) } });
    expect(unit).toHaveValue('跑'.repeat(25));
    expect(unit).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByText('目标单位最多 16 个字，现在 25 个字，请删掉 9 个字')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    expect(update).not.toHaveBeenCalled();

    fireEvent.change(unit, { target: { value: '🏃'.repeat(16) } });
    expect(unit).toHaveAttribute('aria-invalid', 'false');
    expect(screen.queryByText(/请删掉/)).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(update.mock.calls[0][1]).toMatchObject({ unit: '🏃'.repeat(16) });
  });

  it('keeps the form open and filled when saving fails', async () => {
    vi.spyOn(goalApi, 'update').mockRejectedValue(new ApiError('目标不存在', 404));
    vi.spyOn(goalApi, 'detail').mockResolvedValue({ ...goal('A'), links: [] });
    const { onSaved, onClose } = renderForm({ original: goal('A', { title: '旧名' }) });
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await screen.findByText('✕ 目标不存在');
    expect(onSaved).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByLabelText('名称')).toHaveValue('旧名');
    expect(screen.getByRole('button', { name: '保存' })).toBeEnabled();
  });

  it('answers a target of 0 or -1 with its own message, replacing an older one, and sends nothing', async () => {
    vi.spyOn(goalApi, 'detail').mockResolvedValue({ ...goal('A'), links: [] });
    const update = vi.spyOn(goalApi, 'update').mockResolvedValue({});
    renderForm({ original: goal('A', { title: '体重', goal_type: 'metric', unit: ' ', target_value: 65 }) });
    const save = screen.getByRole('button', { name: '保存' });
    fireEvent.click(save);
    expect(screen.getByText('填一个单位（如 km、min、kg）')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('目标单位'), { target: { value: 'kg' } });
    for (const target of ['0', '-1']) {
      fireEvent.change(screen.getByLabelText('目标数值'), { target: { value: target } });
      fireEvent.click(save);
      expect(screen.getByText('目标值要大于 0')).toBeInTheDocument();
      expect(screen.queryByText('填一个单位（如 km、min、kg）')).toBeNull();
    }
    expect(update).not.toHaveBeenCalled();
  });

  it('Escape in the open unit list closes the list but not the form', async () => {
    vi.spyOn(goalApi, 'detail').mockResolvedValue({ ...goal('A'), links: [] });
    const { onClose } = renderForm({ original: goal('A', { goal_type: 'metric', unit: 'kg', target_value: 65 }) });
    await userEvent.click(screen.getByRole('button', { name: '目标单位：选择常用单位' }));
    const list = screen.getByRole('listbox', { name: '目标单位' });
    expect(within(list).getByRole('option', { name: 'kg' })).toHaveAttribute('aria-selected', 'true');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('listbox', { name: '目标单位' })).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: '目标单位：选择常用单位' }));
    await userEvent.click(screen.getByRole('option', { name: 'min' }));
    expect(screen.getByLabelText('目标单位')).toHaveValue('min');
  });
});

describe('GoalLinksEditor', () => {
  afterEach(() => vi.restoreAllMocks());

  it('offers a cumulative goal habits of its unit and links one as contributing', async () => {
    const cumulative = goal('G', { goal_type: 'cumulative', unit: 'KM ', target_value: 500 });
    vi.spyOn(goalApi, 'detail').mockResolvedValue({ ...cumulative, links: [link('L0', 'habit', '3', { title: '已关联' })] });
    vi.spyOn(habitApi, 'list').mockResolvedValue([habit('1', 'km'), habit('2', null), habit('3', 'km'), habit('4', 'kg')]);
    const addLink = vi.spyOn(goalApi, 'addLink').mockResolvedValue(link('L1', 'habit', '1', { title: '习惯1' }));
    renderForm({ original: cumulative });
    await screen.findByText('已关联');
    expect(screen.queryByRole('button', { name: '＋ 关联倒计时' })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: '＋ 关联习惯' }));
    const picker = screen.getByRole('dialog', { name: '选择关联事项' });
    expect(within(picker).getByText('选择习惯（单位须一致）')).toBeInTheDocument();
    const offered = await within(picker).findAllByRole('button', { name: /关联$/ });
    expect(offered.map((button) => button.textContent)).toEqual(['🌱习惯1单位 km关联']);
    await userEvent.click(offered[0]);
    await waitFor(() => expect(addLink).toHaveBeenCalledWith('G', { entity_kind: 'habit', entity_id: '1', role: 'contributes' }));
    await within(picker).findByText('没有单位是「KM 」的习惯可关联');
    expect(screen.getByText('习惯1')).toBeInTheDocument();
  });

  it('the picker takes the focus; after an Enter on a candidate the next one has it, then 关闭; Escape gives it back to the chip', async () => {
    const cumulative = goal('G', { goal_type: 'cumulative', unit: 'km', target_value: 500 });
    vi.spyOn(goalApi, 'detail').mockResolvedValue({ ...cumulative, links: [] });
    vi.spyOn(habitApi, 'list').mockResolvedValue([habit('1', 'km'), habit('2', 'km')]);
    vi.spyOn(goalApi, 'addLink').mockImplementation(async (_goal, body) => link(`L${String(body.entity_id)}`, 'habit', String(body.entity_id)));
    renderForm({ original: cumulative });
    await screen.findByText('还没有关联事项');
    const chip = screen.getByRole('button', { name: '＋ 关联习惯' });
    await userEvent.click(chip);
    const picker = screen.getByRole('dialog', { name: '选择关联事项' });
    await waitFor(() => expect(within(picker).getByRole('button', { name: /习惯1/ })).toHaveFocus());
    await userEvent.keyboard('{Enter}');
    await waitFor(() => expect(within(picker).getByRole('button', { name: /习惯2/ })).toHaveFocus());
    await userEvent.keyboard('{Enter}');
    await waitFor(() => expect(within(picker).getByRole('button', { name: '关闭' })).toHaveFocus());
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: '选择关联事项' })).toBeNull();
    expect(screen.getByRole('dialog', { name: '编辑目标' })).toBeInTheDocument();
    expect(chip).toHaveFocus();
  });

  it('shows an untitled note under the start of its content and links it as related', async () => {
    const milestone = goal('G', { goal_type: 'milestone', deadline: '2026-05-01' });
    vi.spyOn(goalApi, 'detail').mockResolvedValue({ ...milestone, links: [] });
    const note: Note = {
      id: 5,
      content: '一二三四五六七八九十一二三四五六七八九十多出来的',
      title: null,
      title_auto: false,
      mood: null,
      note_date: '2026-03-09',
      time_hhmm: '08:00',
    };
    vi.spyOn(noteApi, 'recent').mockResolvedValue({ items: [note], today: TODAY, total_count: 1 });
    const addLink = vi.spyOn(goalApi, 'addLink').mockResolvedValue(link('L1', 'note', '5'));
    renderForm({ original: milestone });
    await screen.findByText('还没有关联事项');
    await userEvent.click(screen.getByRole('button', { name: '＋ 关联笔记' }));
    await userEvent.click(await screen.findByRole('button', { name: /一二三四五六七八九十一二三四五六七八九十2026-03-09关联/ }));
    await waitFor(() => expect(addLink).toHaveBeenCalledWith('G', { entity_kind: 'note', entity_id: '5', role: 'related' }));
  });

  it('removes a link with 解除 and keeps it when that fails', async () => {
    const rollup = goal('G');
    vi.spyOn(goalApi, 'detail').mockResolvedValue({ ...rollup, links: [link('L1', 'habit', '1', { title: '晨跑' }), link('L2', 'note', '2', { missing: true })] });
    const remove = vi.spyOn(goalApi, 'removeLink').mockRejectedValueOnce(new ApiError('网络错误', 0)).mockResolvedValue({});
    renderForm({ original: rollup });
    expect(await screen.findByText('事项已删除')).toBeInTheDocument();
    const row = screen.getByText('晨跑').closest('li')!;
    await userEvent.click(within(row).getByRole('button', { name: '解除' }));
    await screen.findByText('✕ 网络错误');
    expect(screen.getByText('晨跑')).toBeInTheDocument();
    await userEvent.click(within(row).getByRole('button', { name: '解除' }));
    await waitFor(() => expect(screen.queryByText('晨跑')).toBeNull());
    expect(remove).toHaveBeenLastCalledWith('G', 'L1');
  });
});
