import { useCallback, useEffect, useMemo, useState } from 'react';
import { type ItemsAnswer, type Note, noteApi, type Stats, statsApi } from '../core/api';
import { useThemePalette } from '../core/theme';
import { AsyncState, loadErrorText, Loading, PageHeader, useLoadSequence } from '../core/ui';
import { lastNDays } from '../core/utils';
import { ChartCard } from './ChartCard';
import { seriesColor } from './chartOptions';
import {
  MOOD_QUADRANT_TABLE,
  emotionDays,
  emotionTrendOption,
  moodDayCount,
  moodHeatOption,
  moodInsight,
  moodQuadrantOption,
  weekdayRadarOption,
} from './emotionOptions';
import { SegSwitch } from './SegSwitch';

type DayChoice = 14 | 30 | 60;
const DAY_CHOICES = ([14, 30, 60] as const).map((value) => ({ value, label: `${value}天` }));

function Insight({ insight }: { insight: ReturnType<typeof moodInsight> }) {
  if (!insight) return <>还没有带心情的记录，写下第一条笔记开始观察情绪</>;
  return (
    <>
      平均愉悦 <span className="page-header__num">{insight.mean}</span>/5，
      <span className="page-header__num">{insight.bestDay}</span> 心情最好
    </>
  );
}

/** The emotion page: the mood of notes against the daily completion rate over 14, 30 or 60 days. */
export default function EmotionPage() {
  const palette = useThemePalette();
  const [days, setDays] = useState<DayChoice>(30);
  const [notes, setNotes] = useState<ItemsAnswer<Note> | null>(null);
  const [stats, setStats] = useState<Stats | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const beginLoad = useLoadSequence();

  const load = useCallback(
    async (count: DayChoice) => {
      const current = beginLoad();
      setLoading(true);
      const { start, end } = lastNDays(count);
      try {
        const [noteList, statsAnswer] = await Promise.all([noteApi.range<Note>(start, end), statsApi.view<Stats>('day', end, count)]);
        if (!current()) return;
        setNotes(noteList);
        setStats(statsAnswer);
        setError(null);
      } catch (failure) {
        if (!current()) return;
        setError(loadErrorText(failure));
      }
      setLoading(false);
    },
    [beginLoad],
  );

  useEffect(() => {
    void load(days);
  }, [load, days]);

  const retry = () => {
    setError(null);
    void load(days);
  };

  const rows = useMemo(() => emotionDays(notes?.items ?? [], stats), [notes, stats]);
  const options = useMemo(
    () => ({
      quadrant: moodQuadrantOption(rows, palette),
      heat: moodHeatOption(rows, stats, palette),
      trend: emotionTrendOption(rows, palette),
      radar: weekdayRadarOption(rows, palette),
    }),
    [rows, stats, palette],
  );
  const radarLegend = useMemo(
    () => [
      { label: '能量', color: seriesColor(palette, 'main')! },
      { label: '愉悦度', color: seriesColor(palette, 'compare')! },
    ],
    [palette],
  );

  if (loading && notes === null && error === null) return <Loading />;

  return (
    <div className="grid">
      <PageHeader
        className="emo-header"
        leading={<SegSwitch choices={DAY_CHOICES} value={days} onChange={setDays} />}
        insight={<Insight insight={moodInsight(rows)} />}
      />
      {error !== null ? (
        <AsyncState loading={loading} error={error} onRetry={retry} />
      ) : rows.length === 0 ? (
        <AsyncState loading={false} error={null} empty emptyText="该区间暂无数据 —— 还没有带心情的笔记或打卡记录" />
      ) : (
        <>
          <section className="section">
            <div className="grid cols-2">
              <ChartCard
                title="情绪环"
                hint="心情按 1–5 记录 · 能量由当日完成率近似 · 悬停看数值"
                option={options.quadrant}
                height={240}
                scatterTable={MOOD_QUADRANT_TABLE}
              />
              <ChartCard title="心情日历热力图" hint={`${moodDayCount(rows)} 天有记录 · 1→5`} option={options.heat} height={240} />
            </div>
          </section>
          <section className="section">
            <div className="grid cols-2">
              <ChartCard title="情绪趋势" option={options.trend} height={240} />
              <ChartCard title="星期能量 / 愉悦雷达" hint="归一 0–100" option={options.radar} height={240} htmlLegend={radarLegend} />
            </div>
          </section>
        </>
      )}
    </div>
  );
}
