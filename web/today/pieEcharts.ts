/*
 * The part of ECharts the home page's two donuts use: the pie chart with its
 * centre title and tooltip, drawn on canvas. Only the donut imports this
 * module, so the library loads with the home page and never with the entry.
 */
import * as echarts from 'echarts/core';
import { PieChart } from 'echarts/charts';
import { TitleComponent, TooltipComponent } from 'echarts/components';
import { CanvasRenderer } from 'echarts/renderers';

echarts.use([PieChart, TitleComponent, TooltipComponent, CanvasRenderer]);

export { echarts };
