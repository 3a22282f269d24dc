/*
 * The chart kit's option builders: pure functions that return ECharts option
 * fragments, shared by the analytics and emotion pages.
 */
import type { ThemePalette } from '../core/theme';

/** Bottom margin of every heatmap's grid: room for the horizontal visual map under it. */
export const HEAT_GRID_BOTTOM = 64;

/** A chart colour of the palette by role; an unknown role gives no colour. */
export function seriesColor(palette: ThemePalette, role: string): string | undefined {
  switch (role) {
    case 'main':
    case 'heat':
      return palette.primary;
    case 'compare':
      return palette.accent;
    case 'wash': {
      // Read at the time of the call, so the colour follows a theme change.
      const wash = getComputedStyle(document.documentElement).getPropertyValue('--c-primary-100').trim();
      return wash || palette.primarySoft;
    }
    default:
      return undefined;
  }
}

interface VisualMapSpec {
  min: number;
  max: number;
  /** Low to high. */
  colors: string[];
  textColor: string;
}

/** The horizontal colour scale under a heatmap. */
export function visualMapFor({ min, max, colors, textColor }: VisualMapSpec) {
  return {
    type: 'continuous',
    orient: 'horizontal',
    left: 'center',
    bottom: 6,
    calculable: true,
    itemWidth: 10,
    itemHeight: 150,
    min,
    max,
    textStyle: { color: textColor },
    inRange: { color: colors },
  };
}

interface QuadrantAxesSpec {
  xName: string;
  yName: string;
  borderColor: string;
  textColor: string;
}

function quadrantAxis(name: string, borderColor: string, textColor: string) {
  return {
    type: 'value',
    min: -1.2,
    max: 1.2,
    name,
    nameLocation: 'end',
    nameGap: 14,
    nameTextStyle: { color: textColor, fontSize: 12 },
    axisLabel: { show: false },
    axisTick: { show: false },
    axisLine: { show: true, lineStyle: { color: borderColor }, symbol: ['none', 'arrow'] },
    splitLine: { lineStyle: { color: borderColor } },
  };
}

/** The two value axes of a quadrant chart, −1.2..1.2, without labels. */
export function quadrantAxes({ xName, yName, borderColor, textColor }: QuadrantAxesSpec) {
  return {
    xAxis: quadrantAxis(xName, borderColor, textColor),
    yAxis: quadrantAxis(yName, borderColor, textColor),
  };
}

/** The dashed cross through the origin of a quadrant chart. */
export function quadrantMarkLine(color: string) {
  return {
    silent: true,
    symbol: ['none', 'none'],
    label: { show: false },
    lineStyle: { type: 'dashed', color },
    data: [{ xAxis: 0 }, { yAxis: 0 }],
  };
}
