/*
 * The emotion page's rows and chart options: the mood of the notes (pleasure,
 * 1..5) against the day's completion rate (energy, percent). Pure.
 */
import type { ThemePalette } from '../core/theme';
import { quadrantAxes, quadrantMarkLine, seriesColor } from './chartOptions';
import { figureText, type ScatterTable } from './chartTable';
import { categoryAxis, grid, heatCells, heatmapOption, valueAxis, type TooltipParam } from './optionParts';
import { WEEKDAY_LABELS, escapeHtml } from './pageKit';
import type { Note, Stats } from '../core/api';

/** One date with a mood or an energy value. */
export interface EmotionDay {
  date: string;
  /** Mean of the day's note moods, unrounded. */
  mood: number | null;
  /** The day's completion rate in percent. */
  energy: number | null;
}

const mean = (values: number[]) => values.reduce((sum, value) => sum + value, 0) / values.length;

/** Rows for every date with a mood or an energy, dates ascending. */
export function emotionDays(notes: Note[], stats: Stats | null): EmotionDay[] {
  const moods = new Map<string, number[]>();
  for (const note of notes) {
    if (note.mood === null || note.mood === undefined) continue;
    moods.set(note.note_date, [...(moods.get(note.note_date) ?? []), note.mood]);
  }
  const energy = new Map<string, number>();
  for (const bucket of stats?.buckets ?? []) {
    for (const day of bucket.days ?? []) {
      if (day.required > 0) energy.set(day.date, day.rate);
    }
  }
  const dates = [...new Set([...moods.keys(), ...energy.keys()])].sort();
  return dates.map((date) => ({
    date,
    mood: moods.has(date) ? mean(moods.get(date)!) : null,
    energy: energy.get(date) ?? null,
  }));
}

/** Monday = 0 … Sunday = 6, from the date's own fields (the same in every time zone). */
export function weekdayIndex(date: string): number {
  const [year, month, day] = date.split('-').map(Number);
  return (new Date(Date.UTC(year, month - 1, day)).getUTCDay() + 6) % 7;
}

const withMood = (days: EmotionDay[]) => days.filter((day): day is EmotionDay & { mood: number } => day.mood !== null);

/** The header's insight: mean of the daily moods with one decimal and the earliest best day; null without moods. */
export function moodInsight(days: EmotionDay[]): { mean: string; bestDay: string } | null {
  const rows = withMood(days);
  if (rows.length === 0) return null;
  const best = rows.reduce((top, row) => (row.mood > top.mood ? row : top));
  return { mean: mean(rows.map((row) => row.mood)).toFixed(1), bestDay: best.date.slice(-5) };
}

/** Days with a mood, for the heat map's hint. */
export const moodDayCount = (days: EmotionDay[]) => withMood(days).length;

const pleasure = (mood: number) => ((mood - 1) / 4) * 100;

/** "情绪环": each day with both values at [energy / 50 − 1, (mood − 3) / 2, date]. */
export function moodQuadrantOption(days: EmotionDay[], palette: ThemePalette) {
  const points = days
    .filter((day) => day.mood !== null && day.energy !== null)
    .map((day) => [day.energy! / 50 - 1, (day.mood! - 3) / 2, day.date]);
  const formatter = (p: TooltipParam) => {
    const [x, y, date] = p.data as [number, number, string];
    return `${escapeHtml(date)}<br/>能量(完成率代理)：${Math.round((x + 1) * 50)}%<br/>愉悦度：${Math.round(y * 2 + 3)}/5`;
  };
  return {
    grid: grid(40, 52, 40, 36),
    tooltip: { trigger: 'item', formatter },
    ...quadrantAxes({ xName: '能量', yName: '愉悦', borderColor: palette.border, textColor: palette.muted }),
    series: [
      {
        type: 'scatter',
        symbolSize: 13,
        data: points,
        itemStyle: { color: seriesColor(palette, 'main'), opacity: 0.72 },
        markLine: quadrantMarkLine(palette.muted),
      },
    ],
  };
}

/** The quadrant's table rows: date, energy in percent, pleasure out of 5. */
export const MOOD_QUADRANT_TABLE: ScatterTable = {
  mapRow: (_series, x, y, date) => [String(date ?? ''), `${Math.round(((x + 1) * 100) / 2)}%`, `${Math.round(y * 2 + 3)}/5`],
};

/** "心情日历热力图": the mean mood of each day in seven-day blocks from the statistics' start. */
export function moodHeatOption(days: EmotionDay[], stats: Stats | null, palette: ThemePalette) {
  const rows = withMood(days);
  const origin = stats?.range_start ?? days[0]?.date ?? '';
  const heat = heatCells(origin, rows.map((day) => ({ date: day.date, row: weekdayIndex(day.date), value: day.mood })));
  const formatter = (p: TooltipParam) => {
    const [column, row, value] = p.value as [number, number, number];
    return `${WEEKDAY_LABELS[row]} 第${column + 1}周：${figureText(value)}/5`;
  };
  const colors = [palette.border, palette.accent, palette.primary];
  return heatmapOption(palette, heat, { min: 1, max: 5, colors }, formatter);
}

/** "情绪趋势": pleasure (normalised to 0..100) and energy per day, gaps where a value is missing. */
export function emotionTrendOption(days: EmotionDay[], palette: ThemePalette) {
  const line = (name: string, color: string | undefined, data: (number | null)[]) => ({
    type: 'line',
    name,
    smooth: true,
    symbolSize: 5,
    data,
    itemStyle: { color },
    lineStyle: { color },
  });
  return {
    grid: grid(36, 16, 30, 28),
    tooltip: { trigger: 'axis' },
    legend: { top: 0, data: ['愉悦度(归一)', '能量(完成率)'], textStyle: { color: palette.muted } },
    xAxis: categoryAxis(palette, days.map((day) => day.date.slice(5))),
    yAxis: valueAxis(palette, { min: 0, max: 100 }),
    series: [
      line('愉悦度(归一)', seriesColor(palette, 'compare'), days.map((day) => (day.mood === null ? null : Math.round(pleasure(day.mood))))),
      line('能量(完成率)', seriesColor(palette, 'main'), days.map((day) => day.energy)),
    ],
  };
}

/** Mean energy and mean normalised pleasure per weekday, Monday first, rounded; 0 without values. */
export function weekdayMeans(days: EmotionDay[]): { energy: number[]; pleasure: number[] } {
  const byWeekday = (pick: (day: EmotionDay) => number | null) =>
    WEEKDAY_LABELS.map((_, weekday) => {
      const values = days.filter((day) => weekdayIndex(day.date) === weekday).map(pick).filter((v): v is number => v !== null);
      return values.length === 0 ? 0 : Math.round(mean(values));
    });
  return {
    energy: byWeekday((day) => day.energy),
    pleasure: byWeekday((day) => (day.mood === null ? null : pleasure(day.mood))),
  };
}

/** "#rrggbb" with an alpha as an rgba colour. */
export function hexAlpha(hex: string, alpha: number): string {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return `rgba(${r},${g},${b},${alpha})`;
}

/** "星期能量 / 愉悦雷达". */
export function weekdayRadarOption(days: EmotionDay[], palette: ThemePalette) {
  const { energy, pleasure: joy } = weekdayMeans(days);
  const main = seriesColor(palette, 'main');
  const compare = seriesColor(palette, 'compare')!;
  return {
    tooltip: {},
    radar: {
      indicator: WEEKDAY_LABELS.map((name) => ({ name, max: 100 })),
      axisName: { color: palette.muted },
      splitLine: { lineStyle: { color: palette.border } },
    },
    series: [
      {
        type: 'radar',
        data: [
          { name: '能量', value: energy, areaStyle: { color: palette.primarySoft }, lineStyle: { color: main }, itemStyle: { color: main } },
          { name: '愉悦度', value: joy, areaStyle: { color: hexAlpha(compare, 0.12) }, lineStyle: { color: compare }, itemStyle: { color: compare } },
        ],
      },
    ],
  };
}
