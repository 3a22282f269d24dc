/*
 * The part of ECharts the charts use: line, bar, scatter, heatmap and radar
 * with the grid, tooltip, legend, visual map and mark line components, drawn
 * on canvas. Only the chart kit imports this module, so the library loads
 * with the chart pages and never with the first page.
 */
import * as echarts from 'echarts/core';
import { BarChart, HeatmapChart, LineChart, RadarChart, ScatterChart } from 'echarts/charts';
import {
  GridComponent,
  LegendComponent,
  MarkLineComponent,
  RadarComponent,
  TooltipComponent,
  VisualMapContinuousComponent,
} from 'echarts/components';
import { CanvasRenderer } from 'echarts/renderers';

echarts.use([
  LineChart,
  BarChart,
  ScatterChart,
  HeatmapChart,
  RadarChart,
  GridComponent,
  TooltipComponent,
  LegendComponent,
  VisualMapContinuousComponent,
  MarkLineComponent,
  RadarComponent,
  CanvasRenderer,
]);

export { echarts };
