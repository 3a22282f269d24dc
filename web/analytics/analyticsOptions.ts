/*
 * The analytics page's figures and chart options, built from the period's
 * statistics, focus sessions, plans and notes. Pure: the page only renders.
 */
import type { ThemePalette } from '../core/theme';
import { GRADE_LABELS, categoryLabel, parseServerTime } from '../core/utils';
import { quadrantAxes, quadrantMarkLine, seriesColor } from './chartOptions';
import type { ScatterTable, TableUnits } from './chartTable';
import { TOP_CORNERS, categoryAxis, daysBetween, everyCategoryLabelled, grid, heatCells, heatmapOption, valueAxis, type TooltipParam } from './optionParts';
import { NO_FIGURE, WEEKDAY_LABELS, escapeHtml } from './pageKit';
import type { FocusSession, Grade, Note, Plan, Stats, StatsBucket } from '../core/api';

export const TREND_UNITS: TableUnits = { 完成率: '%', 完成数: ' 项' };
export const NOTES_UNITS: TableUnits = { 笔记条数: ' 条', 字数: ' 字' };
const HOUR_LABELS = Array.from({ length: 24 }, (_, hour) => String(hour));

interface Colors {
  main?: string;
  compare?: string;
  wash?: string;
  heat?: string;
}

const colorsOf = (palette: ThemePalette): Colors => ({
  main: seriesColor(palette, 'main'),
  compare: seriesColor(palette, 'compare'),
  wash: seriesColor(palette, 'wash'),
  heat: seriesColor(palette, 'heat'),
});

/** What ECharts hands over for a point without a value: null as given, undefined, "-" or NaN. */
const isGap = (value: unknown) => value === null || value === undefined || value === '-' || Number.isNaN(value);

/** The axis tooltip of the two-series charts: the category, then marker, name, "：", value and unit per line. */
export function unitTooltip(units: TableUnits) {
  return (params: TooltipParam | TooltipParam[]) => {
    const list = Array.isArray(params) ? params : [params];
    const category = list[0]?.axisValueLabel ?? list[0]?.name ?? '';
    const lines = list.map((p) => {
      const name = p.seriesName ?? '';
      // A gap is a period that asked nothing: no figure, not a zero.
      const figure = isGap(p.value) ? NO_FIGURE : `${escapeHtml(p.value)}${units[name] ?? ''}`;
      return `${p.marker ?? ''}${escapeHtml(name)}：${figure}`;
    });
    return [escapeHtml(category), ...lines].join('<br/>');
  };
}

/** The axis tooltip with a shadow pointer of the trend and the notes charts. */
const unitAxisTooltip = (units: TableUnits) => ({ trigger: 'axis', axisPointer: { type: 'shadow' }, formatter: unitTooltip(units) });

/** Bar (right axis) and smooth line (left axis): the shape of the trend and the notes charts. */
function barAndLine(palette: ThemePalette, barName: string, lineName: string) {
  const { main, compare } = colorsOf(palette);
  return {
    bar: { type: 'bar', name: barName, yAxisIndex: 1, barWidth: '46%', z: 2, itemStyle: { color: compare, opacity: 0.5, borderRadius: TOP_CORNERS(3) } },
    line: { type: 'line', name: lineName, yAxisIndex: 0, smooth: true, symbolSize: 6, z: 4, itemStyle: { color: main }, lineStyle: { color: main, width: 2 } },
  };
}

const rightCountAxis = (palette: ThemePalette, name: string) =>
  valueAxis(palette, { name, min: 0, minInterval: 1, nameGap: 10, nameTextStyle: { color: palette.muted }, splitLine: { show: false } });

/** Left margin of a chart whose value axis reads up to "100%": the label and its gap fit beside the grid. */
const PERCENT_AXIS_LEFT = 48;

const hasStats = (stats: Stats | null): stats is Stats => stats !== null;
const bucketsOf = (stats: Stats): StatsBucket[] => stats.buckets ?? [];
const requiredDays = (stats: Stats) => bucketsOf(stats).flatMap((bucket) => (bucket.days ?? []).filter((day) => day.required > 0));

/** Whether a bucket asked for anything: a day or a habit entry with a requirement. */
const askedAnything = (bucket: StatsBucket) =>
  (bucket.days ?? []).some((day) => day.required > 0) || (bucket.habits ?? []).some((habit) => habit.required > 0);

/** A bucket's completion rate, or null (a gap in the line) when it asked nothing: 0 of 0 is no failure. */
export const trendRate = (bucket: StatsBucket): number | null => (askedAnything(bucket) ? bucket.rate : null);

/** "完成率趋势": buckets oldest first, done as bars on the right axis, rate as a line on the left. */
export function trendOption(stats: Stats | null, palette: ThemePalette) {
  if (!hasStats(stats)) return {};
  const buckets = [...bucketsOf(stats)].reverse();
  const { bar, line } = barAndLine(palette, '完成数', '完成率');
  return {
    grid: grid(PERCENT_AXIS_LEFT, 44, 34, 28),
    legend: { top: 0, data: ['完成率', '完成数'], textStyle: { color: palette.muted } },
    tooltip: unitAxisTooltip(TREND_UNITS),
    xAxis: categoryAxis(palette, buckets.map((bucket) => bucket.label)),
    yAxis: [valueAxis(palette, { min: 0, max: 100, axisLabel: { color: palette.muted, formatter: '{value}%' } }), rightCountAxis(palette, '项')],
    series: [
      { ...bar, data: buckets.map((bucket) => bucket.done) },
      { ...line, data: buckets.map(trendRate) },
    ],
  };
}

const percentOf = (done: number, required: number) => (required === 0 ? 0 : Math.round((done / required) * 100));

/** Completion per habit category in the newest bucket, categories in order of first appearance. */
export function categoryRates(stats: Stats | null): { category: string; rate: number }[] {
  const sums = new Map<string, { done: number; required: number }>();
  for (const entry of (stats && bucketsOf(stats)[0]?.habits) ?? []) {
    const sum = sums.get(entry.category) ?? { done: 0, required: 0 };
    sums.set(entry.category, { done: sum.done + entry.done, required: sum.required + entry.required });
  }
  return [...sums].map(([category, sum]) => ({ category, rate: percentOf(sum.done, sum.required) }));
}

function singleBarOption(palette: ThemePalette, left: number, categories: string[], data: number[], barWidth: string, options: { tooltip?: object; axisLabel?: object; valueAxis?: object } = {}) {
  return {
    grid: grid(left, 16, 20, 28),
    tooltip: { trigger: 'axis', ...options.tooltip },
    xAxis: categoryAxis(palette, categories, options.axisLabel),
    yAxis: valueAxis(palette, options.valueAxis),
    series: [{ type: 'bar', data, barWidth, itemStyle: { color: seriesColor(palette, 'main'), borderRadius: TOP_CORNERS(4) } }],
  };
}

/** "分类执行对比": every bar keeps its label, turned while the chart is too narrow; known category keys read in Chinese. */
export function categoryOption(stats: Stats | null, palette: ThemePalette) {
  if (!hasStats(stats)) return {};
  const rates = categoryRates(stats);
  const categories = rates.map((r) => categoryLabel(r.category));
  const labels = everyCategoryLabelled(categories, grid(PERCENT_AXIS_LEFT, 16, 20, 28));
  const option = singleBarOption(palette, PERCENT_AXIS_LEFT, categories, rates.map((r) => r.rate), '50%', {
    tooltip: { valueFormatter: (value: unknown) => `${value}%` },
    axisLabel: labels.axisLabel,
    valueAxis: { max: 100, axisLabel: { color: palette.muted, formatter: '{value}%' } },
  });
  return { ...option, media: labels.media };
}

/** Days with a requirement per weekday, Monday first. */
export function weekdayCounts(stats: Stats | null): number[] {
  const counts = [0, 0, 0, 0, 0, 0, 0];
  for (const day of stats ? requiredDays(stats) : []) {
    if (day.weekday >= 1 && day.weekday <= 7) counts[day.weekday - 1] += 1;
  }
  return counts;
}

/** "周活跃度". */
export function weekdayOption(stats: Stats | null, palette: ThemePalette) {
  if (!hasStats(stats)) return {};
  return singleBarOption(palette, 36, [...WEEKDAY_LABELS], weekdayCounts(stats), '50%');
}

/** Focus minutes per local hour of the start, each session's whole seconds summed before rounding. */
export function focusMinutesByHour(sessions: FocusSession[]): number[] {
  const seconds = new Array<number>(24).fill(0);
  for (const session of sessions) {
    const start = parseServerTime(session.started_at);
    if (Number.isNaN(start.getTime())) continue;
    seconds[start.getHours()] += Number(session.actual_seconds) || 0;
  }
  return seconds.map((sum) => Math.round(sum / 60));
}

/** "专注时段分布". */
export function focusHoursOption(sessions: FocusSession[], palette: ThemePalette) {
  return singleBarOption(palette, 44, HOUR_LABELS, focusMinutesByHour(sessions), '55%', {
    tooltip: { valueFormatter: (value: unknown) => `${value} 分钟` },
    axisLabel: { interval: 1 },
  });
}

/** "每日完成率日历热力图": every day with a requirement, in seven-day blocks from the range's start. */
export function completionHeatOption(stats: Stats | null, palette: ThemePalette) {
  if (!hasStats(stats)) return {};
  const heat = heatCells(
    stats.range_start,
    requiredDays(stats).map((day) => ({ date: day.date, row: day.weekday - 1, value: day.rate })),
  );
  const label = bucketsOf(stats)[0]?.label ?? '';
  const formatter = (p: TooltipParam) => {
    const [column, row, rate] = p.value as [number, number, number];
    return `${escapeHtml(label)} 周${column + 1} ${WEEKDAY_LABELS[row]}：${rate}%`;
  };
  return heatmapOption(palette, heat, { min: 0, max: 100, colors: [palette.border, seriesColor(palette, 'heat')!] }, formatter);
}

const gradeOffset = (grade: Grade | null | undefined) => (grade ?? 2) - 2;
const gradeLabel = (offset: number) => GRADE_LABELS[(offset + 2) as Grade] ?? '';

/** "任务分布四象限": plans at [urgency − 2, importance − 2], open ones hollow, done ones filled. */
export function quadrantOption(plans: Plan[], palette: ThemePalette) {
  const { main, compare } = colorsOf(palette);
  const point = (plan: Plan) => [gradeOffset(plan.urgency), gradeOffset(plan.importance), plan.title];
  const formatter = (p: TooltipParam) => {
    const [x, y, title] = p.data as [number, number, string];
    return `${p.marker ?? ''}${escapeHtml(title)}<br/>紧急：${gradeLabel(x)} · 重要：${gradeLabel(y)}`;
  };
  return {
    grid: grid(40, 52, 40, 36),
    tooltip: { trigger: 'item', formatter },
    ...quadrantAxes({ xName: '紧急', yName: '重要', borderColor: palette.border, textColor: palette.muted }),
    series: [
      { type: 'scatter', name: '未完成', symbol: 'circle', symbolSize: 12, data: plans.filter((plan) => !plan.done).map(point), itemStyle: { color: 'transparent', borderColor: compare, borderWidth: 2 } },
      { type: 'scatter', name: '已完成', symbol: 'circle', symbolSize: 12, data: plans.filter((plan) => plan.done).map(point), itemStyle: { color: main } },
      { type: 'scatter', data: [], markLine: quadrantMarkLine(palette.muted) },
    ],
  };
}

const asPercent = (offset: number) => `${Math.round(((offset + 1) * 100) / 2)}%`;

/** The quadrant's table rows: title, urgency and importance in percent, series. */
export const QUADRANT_TABLE: ScatterTable = {
  mapRow: (series, x, y, title) => [String(title ?? ''), asPercent(x), asPercent(y), series],
};

const ratio = (a: number, b: number) => (b === 0 ? 0 : Math.min(100, Math.round((a / b) * 100)));

/** "五维雷达": 完成率, 规律性, 专注度, 坚持度, 平衡性, each 0..100. */
export function radarValues(stats: Stats, focusMinutes: number, sessions: FocusSession[]): number[] {
  const days = daysBetween(stats.range_start, stats.range_end) + 1;
  const summary = stats.summary ?? ({} as Partial<Stats['summary']>);
  const planned = sessions.reduce((sum, session) => sum + (Number(session.planned_minutes) || 0), 0);
  const categories = (buckets: StatsBucket[]) => new Set(buckets.flatMap((bucket) => (bucket.habits ?? []).map((h) => h.category))).size;
  return [
    Math.min(100, Math.round(summary.total_rate ?? 0)),
    ratio(summary.perfect_days ?? 0, days),
    ratio(focusMinutes, planned),
    ratio(summary.best_streak ?? 0, days),
    ratio(categories(bucketsOf(stats).slice(0, 1)), categories(bucketsOf(stats))),
  ];
}

const RADAR_NAMES = ['完成率', '规律性', '专注度', '坚持度', '平衡性'];

export function radarOption(stats: Stats | null, focusMinutes: number, sessions: FocusSession[], palette: ThemePalette) {
  if (!hasStats(stats)) return {};
  const { main, wash } = colorsOf(palette);
  return {
    tooltip: {},
    radar: {
      indicator: RADAR_NAMES.map((name) => ({ name, max: 100 })),
      axisName: { color: palette.muted },
      splitLine: { lineStyle: { color: palette.border } },
      splitArea: { areaStyle: { color: [wash, 'transparent'] } },
    },
    series: [
      {
        type: 'radar',
        data: [{ name: '本期', value: radarValues(stats, focusMinutes, sessions), areaStyle: { color: wash }, lineStyle: { color: main }, itemStyle: { color: main } }],
      },
    ],
  };
}

const wordsOf = (note: Note) => Number(note.word_count) || 0;

/** Notes per day and their words, dates ascending; only days with notes. */
export function notesByDay(notes: Note[]): { date: string; count: number; words: number }[] {
  const days = new Map<string, { count: number; words: number }>();
  for (const note of notes) {
    const day = days.get(note.note_date) ?? { count: 0, words: 0 };
    days.set(note.note_date, { count: day.count + 1, words: day.words + wordsOf(note) });
  }
  return [...days].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)).map(([date, day]) => ({ date, ...day }));
}

/** "记录活跃度与字数趋势". */
export function notesOption(notes: Note[], palette: ThemePalette) {
  const days = notesByDay(notes);
  const { bar, line } = barAndLine(palette, '笔记条数', '字数');
  return {
    grid: grid(48, 44, 34, 28),
    legend: { top: 0, data: ['笔记条数', '字数'], textStyle: { color: palette.muted } },
    tooltip: unitAxisTooltip(NOTES_UNITS),
    xAxis: categoryAxis(palette, days.map((day) => day.date)),
    yAxis: [valueAxis(palette, { min: 0, minInterval: 1 }), rightCountAxis(palette, '条')],
    series: [
      { ...bar, data: days.map((day) => day.count) },
      { ...line, data: days.map((day) => day.words) },
    ],
  };
}

/** The notes' figures: count, days with notes, summed words, words per day with notes. */
export function noteFigures(notes: Note[]) {
  const words = notes.reduce((sum, note) => sum + wordsOf(note), 0);
  const days = new Set(notes.map((note) => note.note_date)).size;
  return { count: notes.length, days, words, dailyWords: days === 0 ? 0 : Math.round(words / days) };
}

const CLOUD_SIZE = 40;

/** The most frequent words of plan titles and remarks and note bodies, at most 40. */
export function cloudWords(plans: Plan[], notes: Note[]): { word: string; count: number }[] {
  const text = [...plans.map((plan) => `${plan.title} ${plan.note ?? ''}`), ...notes.map((note) => note.content ?? '')].join(' ');
  const counts = new Map<string, number>();
  for (const word of text.replace(/[^\u4E00-\u9FA5A-Za-z0-9 ]/g, ' ').split(/\s+/)) {
    if (word.length >= 2) counts.set(word, (counts.get(word) ?? 0) + 1);
  }
  return [...counts]
    .map(([word, count]) => ({ word, count }))
    .sort((a, b) => b.count - a.count)
    .slice(0, CLOUD_SIZE);
}

/** Statistics that ask nothing, with neither plans nor notes: the page's empty state. */
export function isEmptyPeriod(stats: Stats | null, plans: Plan[], notes: Note[]): boolean {
  if (!stats || plans.length > 0 || notes.length > 0) return false;
  return bucketsOf(stats).length === 0 || stats.summary?.total_required === 0;
}
