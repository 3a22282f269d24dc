import { useCallback, useEffect, useMemo, useState } from 'react';
import { focusApi, type FocusSession, type Note, noteApi, type Plan, planApi, type Stats, statsApi, type StatsPeriod } from '../core/api';
import { useThemePalette } from '../core/theme';
import { AsyncState, InfoHint, loadErrorText, Loading, PageHeader, useLoadSequence } from '../core/ui';
import { compactNumber, fetchRangeItems, fetchRangeMinutes } from '../core/utils';
import {
  NOTES_UNITS,
  QUADRANT_TABLE,
  TREND_UNITS,
  categoryOption,
  cloudWords,
  completionHeatOption,
  focusHoursOption,
  isEmptyPeriod,
  noteFigures,
  notesOption,
  quadrantOption,
  radarOption,
  trendOption,
  weekdayOption,
} from './analyticsOptions';
import { ChartCard } from './ChartCard';
import { seriesColor } from './chartOptions';
import { SegSwitch } from './SegSwitch';
import { StatItem } from './StatItem';

const PERIODS: { value: StatsPeriod; label: string }[] = [
  { value: 'day', label: '日' },
  { value: 'week', label: '周' },
  { value: 'month', label: '月' },
];

const RADAR_HINT =
  '完成率=完成/应打卡 · 规律性=完美日/自然日 · 专注度=实际/计划分钟 · 坚持度=最长连击/自然日 · 平衡性=活跃分类/全部分类（各维满值 100）';

function WordCloud({ plans, notes }: { plans: Plan[]; notes: Note[] }) {
  const words = useMemo(() => cloudWords(plans, notes), [plans, notes]);
  return (
    <div className="card" style={{ display: 'flex', flexDirection: 'column' }}>
      <div className="card-title">
        <span>高频词云</span>
        <InfoHint text="计划标题/备注 + 笔记正文" label="高频词云" />
      </div>
      {words.length === 0 ? (
        <div className="empty">该区间没有足够的计划与笔记文本</div>
      ) : (
        <div className="cloud">
          {words.map(({ word, count }) => (
            <span
              key={word}
              title={`出现 ${count} 次`}
              style={{ color: 'var(--c-primary)', fontSize: 13 + 6 * Math.sqrt(count), opacity: 0.5 + Math.min(0.5, count / 10) }}
            >
              {word}
            </span>
          ))}
        </div>
      )}
    </div>
  );
}

interface FocusData {
  minutes: number;
  sessions: FocusSession[];
}

/** The review page: the period's figures and charts of check-ins, focus, plans and notes. */
export default function AnalyticsPage() {
  const palette = useThemePalette();
  const [period, setPeriod] = useState<StatsPeriod>('week');
  const [stats, setStats] = useState<Stats | null>(null);
  const [focus, setFocus] = useState<FocusData>({ minutes: 0, sessions: [] });
  const [plans, setPlans] = useState<Plan[]>([]);
  const [notes, setNotes] = useState<Note[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const beginLoad = useLoadSequence();

  const load = useCallback(
    async (forPeriod: StatsPeriod) => {
      const current = beginLoad();
      setLoading(true);
      let answer: Stats;
      try {
        answer = await statsApi.view<Stats>(forPeriod);
      } catch (failure) {
        if (!current()) return;
        setError(loadErrorText(failure));
        setLoading(false);
        return;
      }
      if (!current()) return;
      setStats(answer);
      setError(null);
      const { range_start: start, range_end: end } = answer;
      const [focusRange, planItems] = await Promise.all([
        fetchRangeMinutes((from, to) => focusApi.list<FocusSession>(from, to), start, end).catch(() => ({ minutes: 0, items: [] })),
        fetchRangeItems((from, to) => planApi.list<Plan>(from, to), start, end).catch(() => []),
      ]);
      if (!current()) return;
      setFocus({ minutes: focusRange.minutes, sessions: focusRange.items });
      setPlans(planItems);
      setLoading(false);
      noteApi.range<Note>(start, end).then(
        (list) => current() && setNotes(list.items ?? []),
        () => current() && setNotes([]),
      );
    },
    [beginLoad],
  );

  useEffect(() => {
    void load(period);
  }, [load, period]);

  const retry = () => {
    setError(null);
    void load(period);
  };

  const options = useMemo(
    () => ({
      trend: trendOption(stats, palette),
      category: categoryOption(stats, palette),
      weekday: weekdayOption(stats, palette),
      heat: completionHeatOption(stats, palette),
      radar: radarOption(stats, focus.minutes, focus.sessions, palette),
    }),
    [stats, focus, palette],
  );
  const focusHours = useMemo(() => focusHoursOption(focus.sessions, palette), [focus.sessions, palette]);
  const quadrant = useMemo(() => quadrantOption(plans, palette), [plans, palette]);
  const notesChart = useMemo(() => notesOption(notes, palette), [notes, palette]);
  const quadrantLegend = useMemo(
    () => [
      { label: '已完成（实心）', color: seriesColor(palette, 'main')! },
      { label: '未完成（空心）', color: seriesColor(palette, 'compare')!, hollow: true },
    ],
    [palette],
  );

  if (loading && !stats && error === null) return <Loading />;

  const periodSwitch = <SegSwitch choices={PERIODS} value={period} onChange={setPeriod} />;
  if (error !== null) {
    return (
      <div className="grid">
        <PageHeader className="anl-header" leading={periodSwitch} insight="暂时拿不到本期数据" />
        <AsyncState loading={loading} error={error} onRetry={retry} />
      </div>
    );
  }

  const summary = stats?.summary;
  const figures = noteFigures(notes);
  return (
    <div>
      <PageHeader
        className="anl-header"
        leading={periodSwitch}
        meta={stats ? `统计区间 ${stats.range_start} ~ ${stats.range_end}` : undefined}
      />
      {isEmptyPeriod(stats, plans, notes) ? (
        <AsyncState loading={false} error={null} empty emptyText="该区间暂无数据 —— 还没有打卡、计划或笔记记录" />
      ) : (
        <>
          <section className="section">
            <h2 className="section__title">本期总览</h2>
            <div className="grid">
              {summary && (
                <div className="card anl-statrow">
                  <StatItem label="区间完成率" value={`${summary.total_rate}%`} />
                  <StatItem label="完美日" value={summary.perfect_days} unit="天" sub="应打卡项全达标" />
                  <StatItem label="最长连击" value={summary.best_streak} unit="天" />
                  <StatItem label="当前连击和" value={summary.total_current_streak} unit="天" sub={`${summary.habit_count} 个习惯`} />
                </div>
              )}
              <div className="grid-hero">
                <ChartCard title="完成率趋势" option={options.trend} height={320} tableUnits={TREND_UNITS} loading={loading} />
              </div>
            </div>
          </section>
          <section className="section">
            <h2 className="section__title">执行节奏</h2>
            <div className="grid cols-2">
              <ChartCard title="分类执行对比" hint="按习惯分类" option={options.category} height={240} loading={loading} />
              <ChartCard title="周活跃度" hint="按星期聚合有要求的天数" option={options.weekday} height={240} loading={loading} />
              <ChartCard title="专注时段分布" hint="按开始时刻归桶 · 分钟数" option={focusHours} height={240} loading={loading} />
              <ChartCard title="每日完成率日历热力图" hint="颜色越深完成率越高" option={options.heat} height={240} loading={loading} />
            </div>
          </section>
          <section className="section">
            <h2 className="section__title">任务分布</h2>
            <div className="grid cols-2">
              <ChartCard
                title="任务分布四象限"
                hint="艾森豪威尔 · 紧急×重要"
                option={quadrant}
                height={240}
                loading={loading}
                htmlLegend={quadrantLegend}
                scatterTable={QUADRANT_TABLE}
              />
              <ChartCard title="五维雷达" hint={RADAR_HINT} option={options.radar} height={240} loading={loading} />
            </div>
          </section>
          <section className="section">
            <h2 className="section__title">笔记与文字</h2>
            <div className="grid">
              <div className="card anl-statrow">
                <StatItem label="区间笔记" value={figures.count} unit="条" />
                <StatItem label="有记录天数" value={figures.days} unit="天" />
                <StatItem label="总字数" value={compactNumber(figures.words)} unit="字" />
                <StatItem label="日均字数" value={compactNumber(figures.dailyWords)} unit="字" />
              </div>
              <div className="grid cols-2">
                <div className="grid-hero">
                  <ChartCard
                    title="记录活跃度与字数趋势"
                    hint="柱=每日笔记条数（右轴） · 线=每日正文字数（左轴） · 日期正序"
                    option={notesChart}
                    height={320}
                    loading={loading}
                    tableUnits={NOTES_UNITS}
                  />
                </div>
                <WordCloud plans={plans} notes={notes} />
              </div>
            </div>
          </section>
        </>
      )}
    </div>
  );
}
