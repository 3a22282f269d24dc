import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type Stats } from '../core/api';
import AnalyticsPage from './AnalyticsPage';
import { deferred } from '../core/testing';
import { bucket, note, plan, stats } from '../testing/stats';

const api = vi.hoisted(() => ({
  stats: vi.fn(),
  focus: vi.fn(),
  plans: vi.fn(),
  notes: vi.fn(),
}));

vi.mock('../core/api', async (original) => ({
  ...(await original<typeof import('../core/api')>()),
  statsApi: { view: api.stats },
  focusApi: { list: api.focus },
  planApi: { list: api.plans },
  noteApi: { range: api.notes },
}));

vi.mock('./ChartCard', () => ({
  ChartCard: ({ title, option, loading }: { title: string; option: { xAxis?: { data?: unknown[] } }; loading: boolean }) => (
    <div data-testid="chart" data-title={title} data-loading={String(loading)}>
      {JSON.stringify(option.xAxis?.data ?? null)}
    </div>
  ),
}));

const trendCategories = () => screen.getAllByTestId('chart').find((chart) => chart.dataset.title === '完成率趋势')!.textContent;
const settle = () => act(async () => {});

beforeEach(() => {
  vi.resetAllMocks();
  api.focus.mockResolvedValue({ total_minutes: 0, items: [] });
  api.plans.mockResolvedValue({ items: [] });
  api.notes.mockResolvedValue({ items: [] });
});

describe('AnalyticsPage', () => {
  it('shows only the answer of the last load when the period is switched before answers arrive', async () => {
    const answers = { week: [deferred<Stats>(), deferred<Stats>()], month: [deferred<Stats>()] } as Record<string, ReturnType<typeof deferred<Stats>>[]>;
    api.stats.mockImplementation((period: string) => answers[period].shift()!.promise);
    const weekFirst = answers.week[0];
    const weekLast = answers.week[1];
    const month = answers.month[0];

    render(<AnalyticsPage />);
    expect(screen.getByText('加载中…')).toBeInTheDocument();
    weekFirst.resolve(stats({ buckets: [bucket({ label: 'first-week' })] }));
    await settle();
    // The first answer is in; switch to month and back before the next ones arrive.
    fireEvent.click(screen.getByRole('button', { name: '月' }));
    fireEvent.click(screen.getByRole('button', { name: '周' }));
    weekLast.resolve(stats({ buckets: [bucket({ label: 'last-week' })] }));
    await settle();
    month.resolve(stats({ buckets: [bucket({ label: 'month' })] }));
    await settle();
    expect(trendCategories()).toBe('["last-week"]');
    expect(screen.getByRole('button', { name: '周' })).toHaveClass('active');
  });

  it('ignores a failure of an older load', async () => {
    const month = deferred<Stats>();
    api.stats
      .mockResolvedValueOnce(stats({ buckets: [bucket({ label: 'week' })] }))
      .mockReturnValueOnce(month.promise)
      .mockResolvedValueOnce(stats({ buckets: [bucket({ label: 'week again' })] }));
    render(<AnalyticsPage />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: '月' }));
    fireEvent.click(screen.getByRole('button', { name: '周' }));
    await settle();
    month.reject(new ApiError('服务器繁忙，请稍后重试', 500));
    await settle();
    expect(screen.queryByText('服务器繁忙，请稍后重试')).toBeNull();
    expect(trendCategories()).toBe('["week again"]');
  });

  it.each([
    ['an ApiError shows its message', new ApiError('服务器繁忙，请稍后重试', 500), '服务器繁忙，请稍后重试'],
    ['a failure without a message shows the generic text', new Error(''), '加载失败，请稍后重试'],
  ])('error view: %s, and retry loads the period again', async (_name, failure, text) => {
    api.stats.mockRejectedValueOnce(failure).mockResolvedValueOnce(stats({ buckets: [bucket({ label: 'again' })] }));
    render(<AnalyticsPage />);
    await screen.findByText(text);
    expect(screen.getByText('暂时拿不到本期数据')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    await settle();
    expect(api.stats).toHaveBeenLastCalledWith('week');
    expect(trendCategories()).toBe('["again"]');
    expect(screen.getByText('统计区间 2024-03-04 ~ 2024-03-10')).toBeInTheDocument();
  });

  it('asks focus sessions and plans over the range, clears loading before the notes arrive, then shows them', async () => {
    const notes = deferred<{ items: ReturnType<typeof note>[] }>();
    api.notes.mockReturnValue(notes.promise);
    api.stats.mockResolvedValue(stats({}, { total_rate: 66.7, perfect_days: 2, habit_count: 3 }));
    render(<AnalyticsPage />);
    await settle();
    expect(api.focus).toHaveBeenCalledWith('2024-03-04', '2024-03-10');
    expect(api.plans).toHaveBeenCalledWith('2024-03-04', '2024-03-10');
    expect(api.notes).toHaveBeenCalledWith('2024-03-04', '2024-03-10');
    expect(screen.getAllByTestId('chart').every((chart) => chart.dataset.loading === 'false')).toBe(true);
    expect(screen.getByText('66.7%')).toBeInTheDocument();
    expect(screen.getByText('该区间没有足够的计划与笔记文本')).toBeInTheDocument();

    notes.resolve({ items: [note({ content: '复盘 复盘', word_count: 12345 })] });
    await settle();
    const words = screen.getByText('总字数').closest('.anl-stat')!;
    expect(words).toHaveTextContent('1.2万 字');
    expect(screen.getByTitle('出现 2 次')).toHaveTextContent('复盘');
  });

  it.each([
    ['nothing asked, no plans, no notes: the empty state', [], true],
    ['nothing asked but one plan: all sections', [plan()], false],
  ])('%s', async (_name, plans, empty) => {
    api.stats.mockResolvedValue(stats({}, { total_required: 0 }));
    api.plans.mockResolvedValue({ items: plans });
    render(<AnalyticsPage />);
    await settle();
    expect(screen.queryByText('该区间暂无数据 —— 还没有打卡、计划或笔记记录') !== null).toBe(empty);
    expect(screen.queryAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toEqual(
      empty ? [] : ['本期总览', '执行节奏', '任务分布', '笔记与文字'],
    );
  });
});
