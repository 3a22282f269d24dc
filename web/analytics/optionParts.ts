/* Option pieces both chart pages build with: margins, axes, heat-map cells. */
import type { ThemePalette } from '../core/theme';
import { HEAT_GRID_BOTTOM, visualMapFor } from './chartOptions';
import { WEEKDAY_LABELS } from './pageKit';

const DAY_MS = 86_400_000;

/** What ECharts hands a tooltip formatter for one series at a point or axis position. */
export interface TooltipParam {
  marker?: string;
  seriesName?: string;
  name?: string;
  axisValueLabel?: string;
  value?: unknown;
  data?: unknown;
}

export const grid = (left: number, right: number, top: number, bottom: number) => ({ left, right, top, bottom });
export const TOP_CORNERS = (radius: number) => [radius, radius, 0, 0];

export function categoryAxis(palette: ThemePalette, data: string[], axisLabel: object = {}) {
  return {
    type: 'category',
    data,
    axisLabel: { color: palette.muted, ...axisLabel },
    axisLine: { lineStyle: { color: palette.border } },
  };
}

/** Rough width of an axis label at 12 px: a wide (CJK, full-width) character 12 px, any other 6.5 px. */
export function labelWidth(text: string): number {
  let width = 0;
  for (const char of text) width += char.codePointAt(0)! >= 0x2e80 ? 12 : 6.5;
  return width;
}

const LABEL_GAP = 4;
const TURNED_LABEL_DEGREES = 30;

/**
 * Axis labels of a category axis on which every category keeps its label:
 * none is skipped, and while the chart is too narrow for them side by side
 * (by the chart's own width) they turn by 30° inside a grid that holds them.
 * The query-less entry brings the upright labels back when the chart widens.
 * Turned, the first label reaches left of its bar by up to its turned width,
 * so the left margin holds that much.
 */
export function everyCategoryLabelled(categories: string[], margins: ReturnType<typeof grid>) {
  const widest = Math.max(0, ...categories.map(labelWidth));
  const sideBySide = margins.left + margins.right + categories.length * (widest + LABEL_GAP);
  return {
    axisLabel: { interval: 0 },
    media: [
      { option: { grid: { ...margins, containLabel: false }, xAxis: { axisLabel: { rotate: 0 } } } },
      {
        query: { maxWidth: sideBySide - 1 },
        option: {
          grid: { ...margins, left: Math.max(8, Math.ceil(widest * Math.cos((TURNED_LABEL_DEGREES * Math.PI) / 180))), bottom: 8, containLabel: true },
          xAxis: { axisLabel: { rotate: TURNED_LABEL_DEGREES } },
        },
      },
    ],
  };
}

export function valueAxis(palette: ThemePalette, extra: object = {}) {
  return {
    type: 'value',
    axisLabel: { color: palette.muted },
    axisLine: { lineStyle: { color: palette.border } },
    splitLine: { lineStyle: { color: palette.border } },
    ...extra,
  };
}

/** Whole days from one day string to another, between local midnights. */
export function daysBetween(from: string, to: string): number {
  const midnight = (day: string) => {
    const [year, month, date] = day.split('-').map(Number);
    return new Date(year, month - 1, date).getTime();
  };
  return Math.round((midnight(to) - midnight(from)) / DAY_MS);
}

/** Heat-map cells [column, row, value] in seven-day blocks from `origin`, with the column labels. */
export function heatCells(origin: string, days: { date: string; row: number; value: number }[]) {
  const cells = days.map((day) => [Math.floor(daysBetween(origin, day.date) / 7), day.row, day.value] as [number, number, number]);
  const columns = Math.max(1, ...cells.map(([column]) => column + 1));
  return { cells, columns: Array.from({ length: columns }, (_, i) => `W${i + 1}`) };
}

/** The heat map of both pages: cells, weekday rows, the colour scale under the grid. */
export function heatmapOption(
  palette: ThemePalette,
  heat: ReturnType<typeof heatCells>,
  scale: { min: number; max: number; colors: string[] },
  formatter: (p: TooltipParam) => string,
) {
  return {
    grid: grid(48, 16, 16, HEAT_GRID_BOTTOM),
    tooltip: { position: 'top', formatter },
    xAxis: categoryAxis(palette, heat.columns),
    yAxis: categoryAxis(palette, [...WEEKDAY_LABELS]),
    visualMap: visualMapFor({ ...scale, textColor: palette.muted }),
    series: [
      {
        type: 'heatmap',
        data: heat.cells,
        itemStyle: { borderWidth: 1, borderColor: palette.surface },
        emphasis: { itemStyle: { borderColor: palette.text } },
      },
    ],
  };
}

