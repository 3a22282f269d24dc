import { useEffect, useId, useMemo, useRef, useState, type ReactNode } from 'react';
import ReactEChartsCore from 'echarts-for-react/esm/core';
import { InfoHint, PHONE_QUERY, REDUCED_MOTION_QUERY, useCanvasRelease, useMediaQuery } from '../core/ui';
import { useThemePalette } from '../core/theme';
import { echarts } from './echarts';
import { deriveChartTable, hasChartData, type ChartTable, type ScatterTable, type TableUnits } from './chartTable';
import '../core/ui/chartKit.css';

export interface LegendEntry {
  label: string;
  color: string;
  hollow?: boolean;
}

interface ChartCardProps {
  title?: string;
  hint?: string;
  /** An ECharts option; a missing or key-less object counts as no chart data. */
  option?: object | null;
  height?: number;
  loading?: boolean;
  extra?: ReactNode;
  className?: string;
  tableUnits?: TableUnits;
  htmlLegend?: LegendEntry[];
  scatterTable?: ScatterTable;
}

const RESIZE_DELAY_MS = 150;
const NARROW_HEIGHT = { min: 200, max: 220 };

/** The chart's height: on narrow screens the given height is kept within 200..220 px. */
export function effectiveHeight(height: number, narrow: boolean): number {
  return narrow ? Math.min(NARROW_HEIGHT.max, Math.max(NARROW_HEIGHT.min, height)) : height;
}

/** A tooltip never grows wider than its chart: long texts wrap inside it. */
const TOOLTIP_WRAP_CSS = 'box-sizing:border-box;max-width:100%;white-space:normal;overflow-wrap:anywhere;';

/**
 * The option as drawn: a shallow copy, still under reduced motion, its tooltip kept inside the chart.
 * The tooltip jumps to its place instead of gliding there: gliding from the last item's place, a
 * larger box crossed the card's edge over the next card before it arrived.
 */
export function drawnOption(option: object | null | undefined, reducedMotion: boolean): Record<string, unknown> {
  const drawn: Record<string, unknown> = { ...(option ?? {}) };
  if (reducedMotion) drawn.animation = false;
  const tooltip = drawn.tooltip;
  if (typeof tooltip === 'object' && tooltip !== null && !Array.isArray(tooltip)) {
    const extraCssText = `${(tooltip as { extraCssText?: string }).extraCssText ?? ''}${TOOLTIP_WRAP_CSS}`;
    drawn.tooltip = { ...tooltip, confine: true, transitionDuration: 0, extraCssText };
  }
  return drawn;
}

function Legend({ entries }: { entries: LegendEntry[] }) {
  return (
    <div className="chc-legend">
      {entries.map((entry) => (
        <span key={entry.label} className="chc-legend-item">
          <span
            className={entry.hollow ? 'chc-swatch chc-swatch--hollow' : 'chc-swatch'}
            style={entry.hollow ? { borderColor: entry.color } : { background: entry.color }}
          />
          {entry.label}
        </span>
      ))}
    </div>
  );
}

function TableView({ table }: { table: ChartTable }) {
  return (
    <table className="chc-table">
      <thead>
        <tr>
          {table.headers.map((header, i) => {
            const unit = i > 0 ? table.units[i - 1] : '';
            return <th key={i}>{unit ? `${header}（${unit}）` : header}</th>;
          })}
        </tr>
      </thead>
      <tbody>
        {table.rows.map((row, r) => (
          <tr key={r}>
            {row.map((cell, c) =>
              c === 0 ? <th key={c} scope="row">{cell ?? '—'}</th> : <td key={c}>{cell ?? '—'}</td>,
            )}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** A chart in a card: title row with hint and table switch, accessible chart box, page legend, table view. */
export function ChartCard({
  title,
  hint,
  option,
  height = 300,
  loading = false,
  extra,
  className,
  tableUnits,
  htmlLegend,
  scatterTable,
}: ChartCardProps) {
  const palette = useThemePalette();
  const reducedMotion = useMediaQuery(REDUCED_MOTION_QUERY);
  const narrow = useMediaQuery(PHONE_QUERY);
  const [tableOpen, setTableOpen] = useState(false);
  const chart = useRef<ReactEChartsCore>(null);
  const chartBox = useCanvasRelease<HTMLDivElement>();
  const tableId = useId();

  const chartHeight = effectiveHeight(height, narrow);
  const hasData = hasChartData(option);
  const drawn = useMemo(() => drawnOption(option, reducedMotion), [option, reducedMotion]);
  const table = useMemo(() => deriveChartTable(option, tableUnits, scatterTable), [option, tableUnits, scatterTable]);
  const loadingOption = useMemo(
    () => ({ text: '加载中', color: palette.primary, textColor: palette.muted }),
    [palette.primary, palette.muted],
  );

  // The chart was first drawn at a fixed size; "auto" measures its box again.
  const resize = () => chart.current?.getEchartsInstance()?.resize({ width: 'auto', height: 'auto' });
  const drawnHeight = useRef(chartHeight);
  useEffect(() => {
    if (drawnHeight.current === chartHeight) return;
    drawnHeight.current = chartHeight;
    resize();
  }, [chartHeight]);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onResize = () => {
      clearTimeout(timer);
      timer = setTimeout(resize, RESIZE_DELAY_MS);
    };
    window.addEventListener('resize', onResize);
    return () => {
      window.removeEventListener('resize', onResize);
      clearTimeout(timer);
    };
  }, []);

  const chartName = title ? `${title}。${hint ?? ''}` : '数据图表';
  return (
    <div className={className ? `card chc-root ${className}` : 'card chc-root'}>
      {(title || extra || hint || hasData) && (
        <div className="card-title">
          {title && <span>{title}</span>}
          {hint && <InfoHint text={hint} label={title} />}
          <span style={{ flex: 1 }} />
          {hasData && (
            <button
              type="button"
              className="chc-btn"
              aria-expanded={tableOpen}
              aria-controls={tableId}
              onClick={() => setTableOpen((open) => !open)}
            >
              {tableOpen ? '收起数据表' : '查看数据表'}
            </button>
          )}
          {extra}
        </div>
      )}
      <div className="chc-chart" role="img" aria-label={chartName} ref={chartBox}>
        <span className="chc-sr">{title || '数据图表'}</span>
        <ReactEChartsCore
          ref={chart}
          echarts={echarts}
          option={drawn}
          notMerge
          lazyUpdate
          autoResize={false}
          showLoading={loading}
          loadingOption={loadingOption}
          style={{ width: '100%', height: chartHeight }}
        />
      </div>
      {htmlLegend && htmlLegend.length > 0 && <Legend entries={htmlLegend} />}
      {tableOpen && hasData && (
        <div className="chc-tablewrap" id={tableId} role="region" aria-label={`${title || '图表'}数据表`}>
          {table ? (
            <TableView table={table} />
          ) : (
            <p className="chc-notable">该图无表格化数据 —— 纯文本图形不提供表格视图。</p>
          )}
        </div>
      )}
    </div>
  );
}
