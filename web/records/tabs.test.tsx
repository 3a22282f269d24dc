import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { goalApi, type Note, noteApi, wishApi } from '../core/api';
import type { Goal } from '../goalmap/goals';
import { GoalList, goalDeleteText } from './GoalList';
import { NoteList } from './NoteList';
import { WishFormModal } from './WishFormModal';
import { noteDays, notesByDay } from './wishes';

const renderAt = (path: string, ui: JSX.Element) => render(<MemoryRouter initialEntries={[path]}>{ui}</MemoryRouter>);

const note = (id: number, note_date: string, changes: Partial<Note> = {}): Note => ({
  id,
  content: `第 ${id} 条`,
  title: null,
  title_auto: true,
  mood: null,
  note_date,
  time_hhmm: '08:00',
  ...changes,
});

const goal = (changes: Partial<Goal>): Goal => ({
  id: 1,
  title: '读完 12 本书',
  goal_type: 'cumulative',
  status: 'active',
  parent_id: null,
  progress: { ratio: 0.5, display: '6/12 本', achieved: false },
  child_count: 0,
  children_achieved: 0,
  note: null,
  color: null,
  ...changes,
});

beforeEach(() => document.getElementById('dash-toast-host')?.remove());
afterEach(() => vi.restoreAllMocks());

describe('wishes', () => {
  it('refuses a blank title and sends null for a blank note and the default colour', async () => {
    const create = vi.spyOn(wishApi, 'create').mockResolvedValue({});
    const onSaved = vi.fn();
    render(<WishFormModal open original={null} onClose={() => {}} onSaved={onSaved} />);
    await userEvent.type(screen.getByLabelText('名称'), '  ');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(screen.getByText('给它起个名字吧')).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText('名称'), '看极光 ');
    await userEvent.type(screen.getByLabelText('备注'), '   ');
    await userEvent.click(screen.getByRole('button', { name: '创建' }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(create).toHaveBeenCalledWith({ title: '看极光', note: null, color: null });
  });
});

describe('goals', () => {
  it('shows type, progress, rollup counts, status and the achieved colour', async () => {
    vi.spyOn(goalApi, 'list').mockResolvedValue({
      today: '2024-05-01',
      total_count: 2,
      items: [
        goal({ id: 1, goal_type: 'rollup', progress: { ratio: 1.3, display: '', achieved: true }, status: 'achieved', child_count: 3, children_achieved: 1 }),
        goal({ id: 2, note: '每天一点' }),
      ],
    } as never);
    renderAt('/', <GoalList />);
    expect(await screen.findByText('子目标 1/3 个已达成')).toBeInTheDocument();
    expect(screen.getByText('共 2 个')).toBeInTheDocument();
    expect(screen.getByText('累计量 · 6/12 本 · 每天一点')).toBeInTheDocument();
    expect(screen.getByText('已达成')).toBeInTheDocument();
    const bars = [...document.querySelectorAll<HTMLElement>('.ent-bar > span')];
    expect(bars.map((bar) => bar.style.width)).toEqual(['100%', '50%']);
    expect(bars[0]).toHaveStyle({ background: '#3E7C6B' });
  });

  it.each([
    [0, '删除目标「读完 12 本书」？关联事项与指标记录会一并清除。'],
    [2, '删除目标「读完 12 本书」？关联事项与指标记录会一并清除。它的子目标不会被删除，会提升为根目标。'],
  ])('deleting a goal with %i children', (children, text) => {
    expect(goalDeleteText(goal({ child_count: children }))).toBe(text);
  });
});

describe('notes', () => {
  it.each([
    ['', 30],
    ['note_days=14', 30],
    ['note_days=365', 365],
    ['note_days=07', 30],
  ])('?%s loads %i days', (query, days) => expect(noteDays(new URLSearchParams(query))).toBe(days));

  it('groups by day in first-seen order, keeping the answer order inside a day', () => {
    const groups = notesByDay([note(1, '2024-05-02'), note(2, '2024-05-01'), note(3, '2024-05-02')]);
    expect(groups.map((group) => [group.day, group.notes.map((n) => n.id)])).toEqual([
      ['2024-05-02', [1, 3]],
      ['2024-05-01', [2]],
    ]);
  });

  function mockNotes(items: Note[]) {
    return vi.spyOn(noteApi, 'recent').mockResolvedValue({ today: '2024-05-02', total_count: 40, items } as never);
  }

  it('names the window, opens the detail on Enter and the editor from its button, and reloads after cancelling', async () => {
    const recent = mockNotes([note(1, '2024-05-02', { title: '晨间', title_auto: false, mood: 5, source: 'ai' })]);
    renderAt('/profile?tab=note&note_days=365', <NoteList />);
    expect(await screen.findByText('共 40 条 · 近 365 天 1 条')).toBeInTheDocument();
    expect(recent).toHaveBeenCalledWith(365);
    expect(screen.getByText('✦ AI')).toBeInTheDocument();
    expect(screen.getByText('😄 超棒')).toBeInTheDocument();

    const row = screen.getByText('晨间').closest('.swipe-row') as HTMLElement;
    screen.getByRole('button', { name: /晨间/ }).focus();
    await userEvent.keyboard('{Enter}');
    expect(screen.getByRole('dialog', { name: '笔记详情' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '关闭' }));

    within(row).getByRole('button', { name: '编辑' }).focus();
    await userEvent.keyboard('{Enter}');
    expect(screen.queryByRole('dialog', { name: '笔记详情' })).toBeNull();
    const editor = await screen.findByRole('dialog');
    await userEvent.click(within(editor).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(recent).toHaveBeenCalledTimes(2));
  });

  it('confirms a deletion with the quoted title and reloads', async () => {
    const recent = mockNotes([note(1, '2024-05-02', { title: '一二三四五六七八九十一二三四五六七八九十一二三四五六', title_auto: false })]);
    const remove = vi.spyOn(noteApi, 'remove').mockResolvedValue(null);
    renderAt('/profile?tab=note', <NoteList />);
    await userEvent.click(await screen.findByRole('button', { name: '删除' }));
    const dialog = screen.getByRole('dialog', { name: '删除这条笔记？' });
    expect(within(dialog).getByText(/^「一二三四五六七八九十一二三四五六七八九十一二三四…?」删除后不再显示在时间线。$/)).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(recent).toHaveBeenCalledTimes(2));
    expect(remove).toHaveBeenCalledWith(1);
    expect(screen.queryByRole('dialog', { name: '删除这条笔记？' })).toBeNull();
  });

  it('says the window is empty', async () => {
    mockNotes([]);
    renderAt('/profile?tab=note&note_days=7', <NoteList />);
    expect(await screen.findByText('近 7 天没有笔记')).toBeInTheDocument();
  });
});
