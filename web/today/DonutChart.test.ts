import { describe, expect, it } from 'vitest';
import * as echarts from 'echarts/core';
import { PieChart } from 'echarts/charts';
import { TitleComponent, TooltipComponent } from 'echarts/components';
import { SVGRenderer } from 'echarts/renderers';
import type { ThemePalette } from '../core/theme';
import { donutOption } from './DonutChart';

echarts.use([PieChart, TitleComponent, TooltipComponent, SVGRenderer]);

const PRIMARY = '#4f6ef7';
const BORDER = '#e3e6ee';
const palette = { text: '#222222', muted: '#888888', border: BORDER } as ThemePalette;

/** The ring as ECharts draws it: the fill colours of its shapes. */
function drawnFills(done: number, open: number): string[] {
  const chart = echarts.init(null, null, { renderer: 'svg', ssr: true, width: 200, height: 200 });
  const slices = [
    { name: '已完成', value: done, color: PRIMARY },
    { name: '未完成', value: open, color: BORDER },
  ];
  chart.setOption(donutOption(slices, '0%', '习惯完成率', palette, false));
  const svg = chart.renderToSVGString();
  chart.dispose();
  return [...svg.matchAll(/<path [^>]*fill="([^"]+)"/g)].map((match) => match[1].toLowerCase());
}

describe('the completion ring', () => {
  it.each([
    { name: 'nothing required: one empty ring, nothing in the primary colour', done: 0, open: 0, primary: 0, border: 1 },
    { name: 'one done, two open', done: 1, open: 2, primary: 1, border: 1 },
  ])('$name', ({ done, open, primary, border }) => {
    const fills = drawnFills(done, open);
    expect(fills.filter((fill) => fill === PRIMARY)).toHaveLength(primary);
    expect(fills.filter((fill) => fill === BORDER)).toHaveLength(border);
  });
});
