import { describe, expect, it } from 'vitest';
import { deriveChartTable, type ScatterTable } from './chartTable';

const trend = {
  xAxis: { type: 'category', data: ['03-01', '03-02', '03-03'] },
  series: [
    { type: 'bar', name: '完成数', data: [4, 5, 6] },
    { type: 'line', name: '完成率', data: [50, { value: 62.5 }, 'x'] },
  ],
};

const heat = {
  xAxis: { type: 'category', data: ['W1', 'W2'] },
  yAxis: { type: 'category', data: ['周一', '周二'] },
  series: { type: 'heatmap', data: [[0, 0, 80], [1, 1, null], [0.5, 1, 9], [2, 0, 9], [1, -1, 9], [0, 1, 33.3]] },
};

const quadrant = {
  xAxis: { type: 'value' },
  yAxis: { type: 'value' },
  series: [
    { type: 'scatter', name: '未完成', data: [[0, 1, '写周报'], ['a', 1, '坏点']] },
    { type: 'scatter', name: '已完成', data: [[-1, -1, '买菜']] },
    { type: 'scatter', data: [], markLine: {} },
  ],
};

const withSeries: ScatterTable = { mapRow: (series, x, y, title) => [String(title), x, `${y}%`, series] };
const withoutSeries: ScatterTable = { mapRow: (_series, x, y, day) => [String(day), x, y] };

describe('deriveChartTable', () => {
  it.each<[string, object | undefined, ScatterTable?]>([
    ['a missing option', undefined],
    ['a key-less option', {}],
    ['value axes without a scatter table', quadrant],
    ['an x axis without categories', { xAxis: { type: 'category', data: [] }, series: [{ type: 'bar', data: [1] }] }],
    ['a pie series beside a bar', { xAxis: { type: 'category', data: ['a'] }, series: [{ type: 'bar', data: [1] }, { type: 'pie', data: [1] }] }],
    ['a null series', { xAxis: { type: 'category', data: ['a'] }, series: [null] }],
    ['a heatmap without y categories', { ...heat, yAxis: { type: 'category' } }],
    ['a radar without indicators', { radar: { indicator: [] }, series: [{ type: 'radar', data: [{ value: [1] }] }] }],
    ['a scatter chart of series without points', { series: [{ type: 'scatter', data: [] }] }, withSeries],
    ['a scatter chart without numeric points', { series: [{ type: 'scatter', data: [['a', 'b']] }] }, withSeries],
  ])('gives no table for %s', (_name, option, scatter) => {
    expect(deriveChartTable(option, undefined, scatter)).toBeNull();
  });

  it('builds a category table with trimmed units, values by index and missing cells', () => {
    expect(deriveChartTable(trend, { 完成数: ' 项', 完成率: '%' })).toEqual({
      headers: ['类目', '完成数', '完成率'],
      units: ['项', '%'],
      rows: [
        ['03-01', '4', '50'],
        ['03-02', '5', '62.5'],
        ['03-03', '6', null],
      ],
    });
  });

  it('places [category, value] items by category, names unnamed series and skips items past the axis', () => {
    const option = {
      xAxis: [{ type: 'category', data: ['a', 'b'] }, { type: 'value' }],
      series: [
        { type: 'line', data: [['b', 2], ['zz', 9], ['a', 1]] },
        { type: 'bar', data: [7, 8, 9] },
      ],
    };
    expect(deriveChartTable(option)).toEqual({
      headers: ['类目', '系列 1', '系列 2'],
      units: ['', ''],
      rows: [
        ['a', '1', '7'],
        ['b', '2', '8'],
      ],
    });
  });

  it('builds a heatmap table from whole in-range indices only', () => {
    expect(deriveChartTable(heat)).toEqual({
      headers: ['周次', '周一', '周二'],
      units: ['', ''],
      rows: [
        ['W1', '80', '33.3'],
        ['W2', null, null],
      ],
    });
  });

  it('builds a radar table with a column per data item of every radar series', () => {
    const option = {
      radar: { indicator: [{ name: '周一', max: 100 }, { max: 100 }] },
      series: [
        { type: 'radar', data: [{ name: '能量', value: [80, 60] }, { name: '愉悦度', value: [50, Number.NaN] }] },
        { type: 'radar', data: [{ value: [1, 2] }] },
      ],
    };
    expect(deriveChartTable(option, { 能量: '%' })).toEqual({
      headers: ['维度', '能量', '愉悦度', '系列 3'],
      units: ['%', '', ''],
      rows: [
        ['周一', '80', '50', '1'],
        ['维度 2', '60', null, '2'],
      ],
    });
  });

  it.each([
    ['four cells add the column 系列', withSeries, ['名称', 'x', 'y', '系列'], [['写周报', '0', '1%', '未完成'], ['买菜', '-1', '-1%', '已完成']]],
    ['three cells keep three columns', withoutSeries, ['名称', 'x', 'y'], [['写周报', '0', '1'], ['买菜', '-1', '-1']]],
  ])('builds a scatter table when asked: %s', (_name, scatter, headers, rows) => {
    expect(deriveChartTable(quadrant, undefined, scatter)).toEqual({ headers, units: headers.slice(1).map(() => ''), rows });
  });
});
