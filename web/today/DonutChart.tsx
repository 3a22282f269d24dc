import { useMemo } from 'react';
import ReactEChartsCore from 'echarts-for-react/esm/core';
import { useThemePalette, type ThemePalette } from '../core/theme';
import { REDUCED_MOTION_QUERY, SMALL_PHONE_QUERY, useCanvasRelease, useMediaQuery } from '../core/ui';
import { echarts } from './pieEcharts';

export interface DonutSlice {
  name: string;
  value: number;
  color: string;
}

export const DONUT_HEIGHT = 260;
export const DONUT_HEIGHT_NARROW = 180;

/**
 * A ring of slices with a value over its caption in the centre. Slices that sum
 * to nothing draw an empty ring in the border colour, not equal shares.
 */
export function donutOption(slices: DonutSlice[], value: string, caption: string, palette: ThemePalette, animate: boolean) {
  const empty = slices.every((slice) => slice.value <= 0);
  return {
    animation: animate,
    tooltip: { trigger: 'item', formatter: '{b}：{c}' },
    title: {
      text: value,
      subtext: caption,
      left: 'center',
      top: 'center',
      itemGap: 6,
      textStyle: { fontSize: 30, fontWeight: 'bold', color: palette.text },
      subtextStyle: { fontSize: 12, color: palette.muted },
    },
    series: [
      {
        type: 'pie',
        radius: ['62%', '88%'],
        center: ['50%', '50%'],
        label: { show: false },
        labelLine: { show: false },
        emptyCircleStyle: { color: palette.border },
        data: empty ? [] : slices.map((slice) => ({ name: slice.name, value: slice.value, itemStyle: { color: slice.color } })),
      },
    ],
  };
}

interface DonutChartProps {
  /** The chart's accessible name. */
  label: string;
  slices: DonutSlice[];
  value: string;
  caption: string;
}

export function DonutChart({ label, slices, value, caption }: DonutChartProps) {
  const palette = useThemePalette();
  const narrow = useMediaQuery(SMALL_PHONE_QUERY);
  const reducedMotion = useMediaQuery(REDUCED_MOTION_QUERY);
  const option = useMemo(
    () => donutOption(slices, value, caption, palette, !reducedMotion),
    [slices, value, caption, palette, reducedMotion],
  );
  const height = narrow ? DONUT_HEIGHT_NARROW : DONUT_HEIGHT;
  const box = useCanvasRelease<HTMLDivElement>();
  return (
    <div className="today-donut" role="img" aria-label={`${label}：${value}`} ref={box}>
      <ReactEChartsCore
        echarts={echarts}
        option={option}
        notMerge
        lazyUpdate
        style={{ width: '100%', height }}
      />
    </div>
  );
}
