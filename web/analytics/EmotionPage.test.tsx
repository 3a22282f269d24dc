import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type Note, type Stats } from '../core/api';
import { lastNDays } from '../core/utils';
import EmotionPage from './EmotionPage';
import { deferred } from '../core/testing';
import { bucket, day, note, stats } from '../testing/stats';

const api = vi.hoisted(() => ({ stats: vi.fn(), notes: vi.fn() }));

vi.mock('../core/api', async (original) => ({
  ...(await original<typeof import('../core/api')>()),
  statsApi: { view: api.stats },
  noteApi: { range: api.notes },
}));

vi.mock('./ChartCard', () => ({
  ChartCard: ({ title, hint }: { title: string; hint?: string }) => <div data-testid="chart">{`${title}|${hint ?? ''}`}</div>,
}));

const settle = () => act(async () => {});
const notesOf = (...items: Note[]) => ({ items });
const insight = () => document.querySelector('.page-header__insight')?.textContent;

beforeEach(() => {
  vi.resetAllMocks();
  api.stats.mockResolvedValue(stats({ buckets: [] }));
  api.notes.mockResolvedValue(notesOf());
});

describe('EmotionPage', () => {
  it('asks the notes and the daily statistics of the last 30 days, then of the chosen days', async () => {
    render(<EmotionPage />);
    expect(screen.getByText('加载中…')).toBeInTheDocument();
    await settle();
    const month = lastNDays(30);
    expect(api.notes).toHaveBeenCalledWith(month.start, month.end);
    expect(api.stats).toHaveBeenCalledWith('day', month.end, 30);
    fireEvent.click(screen.getByRole('button', { name: '14天' }));
    await settle();
    expect(api.stats).toHaveBeenLastCalledWith('day', lastNDays(14).end, 14);
    expect(api.notes).toHaveBeenLastCalledWith(lastNDays(14).start, lastNDays(14).end);
    expect(screen.getByRole('button', { name: '14天' })).toHaveClass('active');
  });

  it('shows only the newest load when the days change before older answers arrive', async () => {
    const late = deferred<{ items: Note[] }>();
    api.notes
      .mockResolvedValueOnce(notesOf(note({ note_date: '2024-03-04', mood: 2 })))
      .mockReturnValueOnce(late.promise)
      .mockResolvedValueOnce(notesOf(note({ note_date: '2024-03-05', mood: 5 })));
    render(<EmotionPage />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: '14天' }));
    fireEvent.click(screen.getByRole('button', { name: '60天' }));
    await settle();
    late.resolve(notesOf(note({ note_date: '2024-03-06', mood: 1 })));
    await settle();
    expect(insight()).toBe('平均愉悦 5.0/5，03-05 心情最好');
  });

  it('a failure of either request shows the error with retry; retry loads again and clears it', async () => {
    api.stats.mockRejectedValueOnce(new ApiError('请求超时，请检查网络', 0));
    render(<EmotionPage />);
    await screen.findByText('请求超时，请检查网络');
    api.notes.mockResolvedValue(notesOf(note({ note_date: '2024-03-05', mood: 4 })));
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    await settle();
    expect(screen.queryByText('请求超时，请检查网络')).toBeNull();
    expect(screen.getAllByTestId('chart').map((chart) => chart.textContent)).toEqual([
      '情绪环|心情按 1–5 记录 · 能量由当日完成率近似 · 悬停看数值',
      '心情日历热力图|1 天有记录 · 1→5',
      '情绪趋势|',
      '星期能量 / 愉悦雷达|归一 0–100',
    ]);
  });

  it('ignores a failure of an older load', async () => {
    const older = deferred<Stats>();
    api.stats.mockResolvedValueOnce(stats({ buckets: [] })).mockReturnValueOnce(older.promise);
    render(<EmotionPage />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: '14天' }));
    fireEvent.click(screen.getByRole('button', { name: '30天' }));
    await settle();
    older.reject(new Error('旧的失败'));
    await settle();
    expect(screen.queryByText('旧的失败')).toBeNull();
  });

  it.each([
    ['no mood and no required day: the empty state', stats({ buckets: [] }), '该区间暂无数据 —— 还没有带心情的笔记或打卡记录', 0],
    ['no mood but required days: energy charts and the call for a first note', stats({ buckets: [bucket({ days: [day('2024-03-05', 2, 1, 50)] })] }), null, 4],
  ])('%s', async (_name, answer, emptyText, charts) => {
    api.stats.mockResolvedValue(answer);
    render(<EmotionPage />);
    await settle();
    expect(insight()).toBe('还没有带心情的记录，写下第一条笔记开始观察情绪');
    if (emptyText) expect(screen.getByText(emptyText)).toBeInTheDocument();
    expect(screen.queryAllByTestId('chart')).toHaveLength(charts);
  });
});
