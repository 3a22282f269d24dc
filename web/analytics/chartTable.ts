/*
 * The table view of a chart, derived from its ECharts option. A malformed
 * option never throws here: a missing list or a non-numeric value gives no
 * table or an empty cell.
 */

/** A table cell: a text, or null for a value that is missing ("—"). */
export type TableCell = string | null;

export interface ChartTable {
  /** The first header names the row-header column. */
  headers: string[];
  /** The i-th unit belongs to the (i+1)-th header; an empty text means no unit. */
  units: string[];
  /** Each row starts with its row header. */
  rows: TableCell[][];
}

/** Series or dimension name -> unit text. */
export type TableUnits = Record<string, string>;

export interface ScatterTable {
  /** The cells of one point's row: series name ('' when unnamed), x, y and the point's third value. */
  mapRow: (seriesName: string, x: number, y: number, extra: unknown) => (string | number | null)[];
}

type Dict = Record<string, unknown>;

const isDict = (value: unknown): value is Dict => typeof value === 'object' && value !== null && !Array.isArray(value);
const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** A figure as tables and tooltips show it: at most one decimal (10/3 reads 3.3). */
export const figureText = (value: number): string => String(Math.round(value * 10) / 10);

/** A number's text; anything else is a missing value. */
const numberCell = (value: unknown): TableCell => (isFiniteNumber(value) ? figureText(value) : null);

const textOrNumberCell = (value: unknown): TableCell => (typeof value === 'string' ? value : numberCell(value));

/** An option member that may be one object or a list of them, as a list. */
function listOf(value: unknown): unknown[] {
  if (Array.isArray(value)) return value;
  return value === undefined || value === null ? [] : [value];
}

const firstOf = (value: unknown): Dict | null => {
  const first = listOf(value)[0];
  return isDict(first) ? first : null;
};

function nonEmptyList(value: unknown): unknown[] | null {
  return Array.isArray(value) && value.length > 0 ? value : null;
}

/** A category as text: plain values as they are, `{ value }` items by their value. */
const categoryText = (item: unknown): string => String(isDict(item) ? item.value : item);

const nameOr = (name: unknown, fallback: string): string => (typeof name === 'string' && name !== '' ? name : fallback);

const unitOf = (units: TableUnits | undefined, name: string): string =>
  units && Object.hasOwn(units, name) && typeof units[name] === 'string' ? units[name].trim() : '';

const noUnits = (headers: string[]) => headers.slice(1).map(() => '');

function heatmapTable(categories: string[], option: Dict, series: Dict): ChartTable | null {
  const columns = nonEmptyList(firstOf(option.yAxis)?.data);
  if (!columns) return null;
  const rows: TableCell[][] = categories.map((category) => [category, ...columns.map(() => null)]);
  for (const point of listOf(series.data)) {
    const triple = isDict(point) ? point.value : point;
    if (!Array.isArray(triple)) continue;
    const [x, y, value] = triple;
    if (!Number.isInteger(x) || !Number.isInteger(y)) continue;
    if (x < 0 || x >= rows.length || y < 0 || y >= columns.length) continue;
    rows[x][y + 1] = numberCell(value);
  }
  const headers = ['周次', ...columns.map(categoryText)];
  return { headers, units: noUnits(headers), rows };
}

function categoryTable(option: Dict, tableUnits: TableUnits | undefined): ChartTable | null {
  const xAxis = firstOf(option.xAxis);
  const axisData = xAxis?.type === 'category' ? nonEmptyList(xAxis.data) : null;
  const series = listOf(option.series);
  if (!axisData || series.length === 0) return null;
  if (!series.every((s) => isDict(s) && ['line', 'bar', 'heatmap'].includes(s.type as string))) return null;
  const categories = axisData.map(categoryText);
  const typed = series as Dict[];
  if (typed[0].type === 'heatmap') return heatmapTable(categories, option, typed[0]);

  const rows: TableCell[][] = categories.map((category) => [category, ...typed.map(() => null)]);
  typed.forEach((s, column) => {
    listOf(s.data).forEach((item, index) => {
      if (Array.isArray(item)) {
        const row = categories.indexOf(String(item[0]));
        if (row >= 0) rows[row][column + 1] = numberCell(item[1]);
      } else if (index < rows.length) {
        rows[index][column + 1] = numberCell(isDict(item) ? item.value : item);
      }
    });
  });
  const names = typed.map((s, i) => nameOr(s.name, `系列 ${i + 1}`));
  const units = typed.map((s) => (typeof s.name === 'string' ? unitOf(tableUnits, s.name) : ''));
  return { headers: ['类目', ...names], units, rows };
}

function radarTable(option: Dict, tableUnits: TableUnits | undefined): ChartTable | null {
  const indicators = nonEmptyList(firstOf(option.radar)?.indicator);
  if (!indicators) return null;
  const radarSeries = listOf(option.series).filter(
    (s): s is Dict => isDict(s) && s.type === 'radar' && Array.isArray(s.data),
  );
  if (radarSeries.length === 0) return null;
  const items = radarSeries.flatMap((s) => s.data as unknown[]);
  const names = items.map((item, i) => nameOr(isDict(item) ? item.name : undefined, `系列 ${i + 1}`));
  const values = items.map((item) => {
    const list = isDict(item) ? item.value : item;
    return Array.isArray(list) ? list : [];
  });
  const rows = indicators.map((indicator, i) => [
    nameOr(isDict(indicator) ? indicator.name : undefined, `维度 ${i + 1}`),
    ...values.map((list) => numberCell(list[i])),
  ]);
  return { headers: ['维度', ...names], units: names.map((name) => unitOf(tableUnits, name)), rows };
}

interface ScatterPoint {
  seriesName: string;
  x: number;
  y: number;
  extra: unknown;
}

function scatterPoints(option: Dict): ScatterPoint[] | null {
  const scatter = listOf(option.series).filter(
    (s): s is Dict => isDict(s) && s.type === 'scatter' && nonEmptyList(s.data) !== null,
  );
  if (scatter.length === 0) return null;
  return scatter.flatMap((s) =>
    (s.data as unknown[]).flatMap((point) =>
      Array.isArray(point) && isFiniteNumber(point[0]) && isFiniteNumber(point[1])
        ? [{ seriesName: typeof s.name === 'string' ? s.name : '', x: point[0], y: point[1], extra: point[2] }]
        : [],
    ),
  );
}

function scatterTableOf(option: Dict, scatter: ScatterTable): ChartTable | null {
  const points = scatterPoints(option);
  if (!points || points.length === 0) return null;
  const row = (p: ScatterPoint) => scatter.mapRow(p.seriesName, p.x, p.y, p.extra).map(textOrNumberCell);
  const rows = points.map(row);
  const headers = rows[0].length > 3 ? ['名称', 'x', 'y', '系列'] : ['名称', 'x', 'y'];
  return { headers, units: noUnits(headers), rows };
}

/** The table view of a chart: category charts, then radar charts, then (when asked) scatter charts. */
export function deriveChartTable(
  option: object | null | undefined,
  tableUnits?: TableUnits,
  scatterTable?: ScatterTable,
): ChartTable | null {
  if (!isDict(option) || Object.keys(option).length === 0) return null;
  return (
    categoryTable(option, tableUnits) ??
    radarTable(option, tableUnits) ??
    (scatterTable ? scatterTableOf(option, scatterTable) : null)
  );
}

/** Whether an option carries a chart at all (a missing or key-less object does not). */
export const hasChartData = (option: object | null | undefined): boolean =>
  isDict(option) && Object.keys(option).length > 0;
