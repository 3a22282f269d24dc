import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Note, noteApi, type TodayHabitItem } from '../../core/api';
import { saveDraft } from '../plans/drafts';
import { makeItem } from '../../testing/day';
import { CheckInSheet, NoteDetail, NoteEditor, editTarget, noteView } from './NoteDetailSheet';

const note = (over: Partial<Note> = {}): Note => ({
  id: 3,
  content: '今天跑了五公里',
  title: null,
  title_auto: true,
  mood: null,
  note_date: '2024-03-13',
  time_hhmm: '07:30',
  ...over,
});

const item = (over: Partial<TodayHabitItem> = {}): TodayHabitItem =>
  makeItem(5, { habit: { id: 5, name: '晨跑', icon: '🏃' }, ...over });

describe('noteView', () => {
  const fifty = '字'.repeat(50);
  it.each([
    ['fixed title, short body', note({ title: '周记', title_auto: false, content: '短' }), false, { titleText: '周记', bodyText: '', expandable: true }],
    ['fixed title, expanded', note({ title: '周记', title_auto: false, content: '短' }), true, { titleText: '周记', bodyText: '短' }],
    ['automatic title of 50 code points', note({ title: fifty, content: fifty }), false, { titleText: fifty, expandable: false }],
    ['51 code points, collapsed', note({ content: `${fifty}多` }), false, { titleText: `${fifty}…`, expandable: true }],
    ['51 code points, expanded', note({ content: `${fifty}多` }), true, { titleText: `${fifty}多`, bodyText: '' }],
  ])('%s', (_name, value, expanded, expected) => {
    expect(noteView(value, expanded)).toMatchObject(expected);
  });

  it.each([
    [note({ word_count: 42 }), '42 字'],
    [note({ content: 'run 5 km' }), '3 字'],
  ])('word text %#', (value, text) => {
    expect(noteView(value, false).wordText).toBe(text);
  });

  it('marks the assistant notes and reads the mood', () => {
    expect(noteView(note({ source: 'ai', mood: 4 }), false)).toMatchObject({ isAi: true, mood: { label: '不错' } });
  });
});

describe('NoteEditor', () => {
  afterEach(() => vi.restoreAllMocks());

  const renderEditor = (target = editTarget(note())) => {
    const onSaved = vi.fn();
    render(<NoteEditor target={target} today="2024-03-13" onClose={() => {}} onSaved={onSaved} />);
    return onSaved;
  };

  it('opens a note with an automatic title on an empty title and sends title null', async () => {
    const update = vi.spyOn(noteApi, 'update').mockResolvedValue(note());
    const onSaved = renderEditor();
    expect(screen.getByLabelText('标题')).toHaveValue('');
    expect(screen.getByText(/当前标题由正文自动生成/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(update).toHaveBeenCalledWith(3, { content: '今天跑了五公里', title: null, mood: null, note_date: '2024-03-13' });
  });

  it('sends no mood and no day for a new note left so', async () => {
    const create = vi.spyOn(noteApi, 'create').mockResolvedValue(note());
    renderEditor({ kind: 'new' });
    expect(screen.getByRole('button', { name: '记下' })).toBeDisabled();
    fireEvent.change(screen.getByLabelText('正文'), { target: { value: '  想法 ' } });
    await userEvent.click(screen.getByRole('button', { name: '无心情' }));
    await userEvent.click(screen.getByRole('button', { name: '记下' }));
    await waitFor(() => expect(create).toHaveBeenCalledWith({ content: '想法', title: null, mood: null, note_date: null }));
  });

  it.each([
    ['10,000 code points save at once', `  ${'😀'.repeat(10000)}  `, false],
    ['10,001 code points ask first', '😀'.repeat(10001), true],
  ])('%s', async (_name, content, asks) => {
    const create = vi.spyOn(noteApi, 'create').mockResolvedValue(note());
    renderEditor({ kind: 'new' });
    fireEvent.change(screen.getByLabelText('正文'), { target: { value: content } });
    await userEvent.click(screen.getByRole('button', { name: '记下' }));
    if (asks) {
      expect(screen.getByText('当前共 10001 字，超出 1 字。保存会只保留前 10000 字，超出部分不会写入。要截断保存吗？')).toBeInTheDocument();
      expect(create).not.toHaveBeenCalled();
      await userEvent.click(screen.getByRole('button', { name: '截断保存' }));
    }
    await waitFor(() => expect(create).toHaveBeenCalledTimes(1));
    expect(Array.from((create.mock.calls[0][0] as { content: string }).content)).toHaveLength(10000);
  });

  it('keeps the editor open when saving fails', async () => {
    vi.spyOn(noteApi, 'update').mockRejectedValue(new Error('网络异常'));
    const onSaved = renderEditor();
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(screen.getByRole('button', { name: '保存' })).toBeEnabled());
    expect(onSaved).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog', { name: '编辑笔记' })).toBeInTheDocument();
  });
});

describe('NoteDetail', () => {
  it('shows the fixed title over the whole content and closes', async () => {
    const onClose = vi.fn();
    render(<NoteDetail note={note({ title: '周记', title_auto: false, source: 'ai' })} onClose={onClose} />);
    expect(screen.getByRole('dialog', { name: '笔记详情' })).toHaveTextContent('周记今天跑了五公里');
    expect(screen.getByText('✦ AI')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(onClose).toHaveBeenCalled();
  });
});

describe('CheckInSheet', () => {
  beforeEach(() => localStorage.clear());

  const renderSheet = (value: TodayHabitItem, onUndo?: () => void) => {
    const onSubmit = vi.fn();
    render(<CheckInSheet open item={value} busy={false} onClose={() => {}} onSubmit={onSubmit} onUndo={onUndo} />);
    return onSubmit;
  };

  it('starts a habit without mood on 平静 and sends a summary of blanks as null', async () => {
    const onSubmit = renderSheet(item());
    expect(screen.getByRole('dialog', { name: '为「晨跑」打卡' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /平静/ })).toHaveAttribute('aria-pressed', 'true');
    await userEvent.type(screen.getByLabelText('写一句总结（选填）'), '   ');
    await userEvent.click(screen.getByRole('button', { name: '打卡' }));
    expect(onSubmit).toHaveBeenCalledWith({ mood: 3, note: null });
  });

  it('starts on today\'s draft while its base still matches, and counts an emoji as one', () => {
    saveDraft('habit:5', { mood: 5, summary: '👍' }, { mood: 2, summary: '累' });
    renderSheet(item({ done_today: true, mood: 2, note: '累' }), () => {});
    expect(screen.getByRole('button', { name: /超棒/ })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByText('1/200')).toBeInTheDocument();
    expect(screen.getByText('今天已打卡 · 可修改心情与总结')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '保存' })).toBeInTheDocument();
  });

  it('undoes today\'s check-in only after the confirmation', async () => {
    const onUndo = vi.fn();
    renderSheet(item({ done_today: true }), onUndo);
    await userEvent.click(screen.getByRole('button', { name: '撤销这次打卡' }));
    expect(onUndo).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: '仍要撤销' }));
    expect(onUndo).toHaveBeenCalledTimes(1);
  });
});

// Escape and a press outside ask before typed changes are thrown away.
describe('closing with unsaved changes', () => {
  beforeEach(() => localStorage.clear());

  const sheets = {
    'a new note': (onClose: () => void) => <NoteEditor target={{ kind: 'new' }} today="2024-03-13" onClose={onClose} onSaved={() => {}} />,
    'a note being edited': (onClose: () => void) => <NoteEditor target={editTarget(note())} today="2024-03-13" onClose={onClose} onSaved={() => {}} />,
    'a check-in': (onClose: () => void) => <CheckInSheet open item={item()} busy={false} onClose={onClose} onSubmit={() => {}} />,
  };
  const typeInto = (label: string, text: string) => () => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
  const closeBy = {
    Escape: () => fireEvent.keyDown(window, { key: 'Escape' }),
    'a press outside': () => {
      const overlay = screen.getAllByRole('dialog')[0].parentElement!;
      fireEvent.mouseDown(overlay);
      fireEvent.click(overlay);
    },
  };

  it.each([
    { sheet: 'a new note', change: 'nothing', act: () => {}, by: 'Escape', asks: false },
    { sheet: 'a new note', change: 'blanks only', act: typeInto('正文', '   '), by: 'a press outside', asks: false },
    { sheet: 'a new note', change: 'a body', act: typeInto('正文', '记一笔'), by: 'Escape', asks: true },
    { sheet: 'a new note', change: 'a title', act: typeInto('标题', '周记'), by: 'a press outside', asks: true },
    { sheet: 'a note being edited', change: 'nothing', act: () => {}, by: 'a press outside', asks: false },
    { sheet: 'a note being edited', change: 'its body', act: typeInto('正文', '今天跑了十公里'), by: 'Escape', asks: true },
    { sheet: 'a check-in', change: 'nothing', act: () => {}, by: 'Escape', asks: false },
    { sheet: 'a check-in', change: 'a summary', act: typeInto('写一句总结（选填）', '很累'), by: 'a press outside', asks: true },
    { sheet: 'a check-in', change: 'the mood', act: () => fireEvent.click(screen.getByRole('button', { name: /超棒/ })), by: 'Escape', asks: true },
  ] as const)('$sheet with $change, closed by $by, asks: $asks', ({ sheet, act, by, asks }) => {
    const onClose = vi.fn();
    render(sheets[sheet](onClose));
    act();
    closeBy[by]();
    if (!asks) {
      expect(screen.queryByText('放弃未保存的内容？')).toBeNull();
      expect(onClose).toHaveBeenCalledOnce();
      return;
    }
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: '继续编辑' }));
    expect(screen.queryByText('放弃未保存的内容？')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    closeBy[by]();
    fireEvent.click(screen.getByRole('button', { name: '放弃' }));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it.each([
    ['no draft', null, ''],
    ['the draft it opened on', '早', '早'],
  ])('discarding a check-in puts back %s', (_name, draft, shown) => {
    if (draft) saveDraft('habit:5', { mood: 5, summary: draft }, { mood: null, summary: null });
    const first = render(<CheckInSheet open item={item()} busy={false} onClose={() => {}} onSubmit={() => {}} />);
    fireEvent.change(screen.getByLabelText('写一句总结（选填）'), { target: { value: '早起跑步' } });
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: '放弃' }));
    first.unmount();
    render(<CheckInSheet open item={item()} busy={false} onClose={() => {}} onSubmit={() => {}} />);
    expect(screen.getByLabelText('写一句总结（选填）')).toHaveValue(shown);
  });
});
