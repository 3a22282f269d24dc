import { describe, expect, it } from 'vitest';
import { themePalette } from '../core/theme';
import {
  categoryOption,
  categoryRates,
  cloudWords,
  completionHeatOption,
  focusMinutesByHour,
  isEmptyPeriod,
  noteFigures,
  notesByDay,
  notesOption,
  quadrantOption,
  QUADRANT_TABLE,
  radarValues,
  trendOption,
  trendRate,
  TREND_UNITS,
  unitTooltip,
  weekdayCounts,
} from './analyticsOptions';
import { deriveChartTable } from './chartTable';
import { bucket, day, focus, note, plan, stats } from '../testing/stats';

const palette = themePalette('modern-blue');

describe('trend', () => {
  it('draws the buckets oldest first, done as bars and rate as a line', () => {
    const asked = [day('2024-03-11', 1, 2, 60)];
    const buckets = [bucket({ label: '03-11', done: 3, rate: 60, days: asked }), bucket({ label: '03-04', done: 5, rate: 100, days: asked })];
    const option = trendOption(stats({ buckets }), palette) as any;
    expect(option.xAxis.data).toEqual(['03-04', '03-11']);
    expect(option.series.map((s: any) => [s.type, s.name, s.yAxisIndex, s.data])).toEqual([
      ['bar', '完成数', 1, [5, 3]],
      ['line', '完成率', 0, [100, 60]],
    ]);
    // An axis at each side, each with room for its labels; the legend stands above the plot.
    expect([option.grid.left, option.grid.right].every((margin: number) => margin > 0)).toBe(true);
    expect(option.grid.top).toBeGreaterThan(option.legend.top);
  });

  it.each([
    ['a day with a requirement', { days: [day('2024-03-04', 1, 0, 0), day('2024-03-05', 2, 1, 0)] }, 0],
    ['a habit entry with a requirement', { habits: [{ category: 'reading', done: 0, required: 2 }] }, 0],
    ['nothing required on any day', { days: [day('2024-03-04', 1, 0, 0)], habits: [{ category: 'reading', done: 0, required: 0 }] }, null],
    ['no days and no habits', {}, null],
  ])('a bucket with %s has the rate %s (0 of 0 is a gap)', (_case, fields, rate) => {
    expect(trendRate(bucket({ rate: 0, ...fields }))).toBe(rate);
  });

  // ECharts hands a gap in a line to the formatter in several forms; none of them reads 0%.
  it.each([null, undefined, '-', Number.NaN])('a week that asked nothing shows "—" in the table and the tooltip (value %s)', (value) => {
    const option = trendOption(stats({ buckets: [bucket({ label: '03-04', done: 0, rate: 0 })] }), palette);
    expect(deriveChartTable(option, TREND_UNITS)?.rows).toEqual([['03-04', '0', null]]);
    const text = unitTooltip(TREND_UNITS)([
      { axisValueLabel: '03-04', marker: '●', seriesName: '完成数', value: 0 },
      { axisValueLabel: '03-04', marker: '○', seriesName: '完成率', value },
    ]);
    expect(text).toBe('03-04<br/>●完成数：0 项<br/>○完成率：—');
  });

  it('is empty without statistics', () => {
    expect(trendOption(null, palette)).toEqual({});
  });

  it('tooltip lists the category, then each series with its unit, record text escaped', () => {
    const text = unitTooltip(TREND_UNITS)([
      { axisValueLabel: '<b>03-04</b>', marker: '●', seriesName: '完成数', value: 3 },
      { axisValueLabel: '<b>03-04</b>', marker: '○', seriesName: '完成率', value: 62.5 },
    ]);
    expect(text).toBe('&#60;b&#62;03-04&#60;/b&#62;<br/>●完成数：3 项<br/>○完成率：62.5%');
  });
});

describe('category labels', () => {
  const categoryChart = (categories: string[]) =>
    categoryOption(stats({ buckets: [bucket({ habits: categories.map((category) => ({ category, done: 1, required: 2 })) })] }), palette) as any;
  const option = categoryChart(['reading', 'fitness', 'mindfulness', 'health', 'finance']);
  const [upright, turned] = option.media;

  it('labels every bar: none is skipped', () => {
    expect(option.xAxis.axisLabel.interval).toBe(0);
  });

  it('names known categories in Chinese on the axis, in the table and so in the tooltip; an unknown key as sent', () => {
    const chart = categoryChart(['fitness', 'kite_surfing', 'reading']);
    expect(chart.xAxis.data).toEqual(['运动', 'kite_surfing', '阅读']);
    expect(deriveChartTable(chart)?.rows.map((row) => row[0])).toEqual(['运动', 'kite_surfing', '阅读']);
  });

  it('turns the labels inside a grid that holds them while the chart is narrower than the labels side by side', () => {
    // Margins, five slots of the widest label (冥想 or any other two-character label, 2 × 12 px) and a 4 px gap.
    const margins = option.grid.left + option.grid.right;
    expect(turned.query).toEqual({ maxWidth: margins + 5 * (24 + 4) - 1 });
    expect(turned.option.xAxis).toEqual({ axisLabel: { rotate: 30 } });
    expect(turned.option.grid.containLabel).toBe(true);
    expect(upright).toEqual({ option: { grid: { ...option.grid, containLabel: false }, xAxis: { axisLabel: { rotate: 0 } } } });
  });

  it('leaves room left of the first bar for its turned label', () => {
    const long = categoryChart(['a_very_long_category_key', 'reading']).media[1].option.grid;
    // 24 characters of 6.5 px turned by 30° reach 135 px to the left.
    expect(long.left).toBeGreaterThanOrEqual(135);
  });
});

describe('statistics figures', () => {
  it('groups the newest bucket by category in order of first appearance', () => {
    const newest = bucket({
      habits: [
        { category: 'reading', done: 1, required: 3 },
        { category: 'fitness', done: 0, required: 0 },
        { category: 'reading', done: 1, required: 0 },
      ],
    });
    const older = bucket({ habits: [{ category: 'health', done: 1, required: 1 }] });
    expect(categoryRates(stats({ buckets: [newest, older] }))).toEqual([
      { category: 'reading', rate: 67 },
      { category: 'fitness', rate: 0 },
    ]);
    expect(categoryRates(stats({ buckets: [] }))).toEqual([]);
  });

  it('a day with required 0 adds nothing to the weekdays and leaves its heat-map cell empty', () => {
    const s = stats({
      buckets: [bucket({ label: '03-04', days: [day('2024-03-04', 1, 2, 50), day('2024-03-05', 2, 0, 0), day('2024-03-11', 1, 1, 100)] })],
    });
    expect(weekdayCounts(s)).toEqual([2, 0, 0, 0, 0, 0, 0]);
    const heat = completionHeatOption(s, palette) as any;
    expect(heat.series[0].data).toEqual([[0, 0, 50], [1, 0, 100]]);
    expect(heat.xAxis.data).toEqual(['W1', 'W2']);
    expect(heat.tooltip.formatter({ value: [1, 0, 100] })).toBe('03-04 周2 周一：100%');
    // The colour scale stands in the margin the grid leaves under it.
    expect(heat.visualMap.bottom + heat.visualMap.itemWidth).toBeLessThan(heat.grid.bottom);
  });

  it.each([
    ['7 perfect days of 7', { perfect_days: 7 }, 1, 100],
    ['2 perfect days of 7', { perfect_days: 2 }, 1, 29],
    ['a streak of 30 in 7 days is capped', { best_streak: 30 }, 3, 100],
    ['a rate over 100 is capped and rounded', { total_rate: 104 }, 0, 100],
    ['a rate of 66.5', { total_rate: 66.5 }, 0, 67],
  ])('radar: %s', (_name, summary, index, value) => {
    expect(radarValues(stats({}, summary), 0, [])[index]).toBe(value);
  });

  it('radar: focus against planned minutes, and categories of the newest bucket against all', () => {
    const s = stats({
      buckets: [
        bucket({ habits: [{ category: 'a', done: 0, required: 1 }, { category: 'a', done: 0, required: 1 }] }),
        bucket({ habits: [{ category: 'b', done: 0, required: 1 }, { category: 'c', done: 0, required: 1 }] }),
      ],
    });
    expect(radarValues(s, 30, [focus({ planned_minutes: 25 }), focus({ planned_minutes: 35 })]).slice(2)).toEqual([50, 0, 33]);
    expect(radarValues(stats({ buckets: [] }), 10, [])[2]).toBe(0);
  });
});

describe('focus by hour', () => {
  it('adds a session to the local hour of its start, whole seconds summed before rounding', () => {
    const at = (h: number, m: number) => new Date(2024, 2, 5, h, m).toISOString();
    const minutes = focusMinutesByHour([
      focus({ started_at: at(23, 50), actual_seconds: 1800 }),
      focus({ started_at: at(8, 0), actual_seconds: 45 }),
      focus({ started_at: at(8, 30), actual_seconds: 45 }),
      focus({ started_at: 'not a time', actual_seconds: 600 }),
    ]);
    expect(minutes[23]).toBe(30);
    expect(minutes[8]).toBe(2);
    expect(minutes.reduce((a, b) => a + b)).toBe(32);
  });
});

describe('quadrant', () => {
  it('places plans by urgency and importance, a plan without levels at the centre named 中', () => {
    const option = quadrantOption(
      [plan({ title: '<i>整理</i>', urgency: null, importance: null }), plan({ title: '写', urgency: 3, importance: 1, done: true })],
      palette,
    ) as any;
    expect(option.series.map((s: any) => [s.name, s.data])).toEqual([
      ['未完成', [[0, 0, '<i>整理</i>']]],
      ['已完成', [[1, -1, '写']]],
      [undefined, []],
    ]);
    expect(option.tooltip.formatter({ marker: '●', data: [0, 0, '<i>整理</i>'] })).toBe('●&#60;i&#62;整理&#60;/i&#62;<br/>紧急：中 · 重要：中');
    expect(option.tooltip.formatter({ data: [1, -1, '写'] })).toBe('写<br/>紧急：高 · 重要：低');
    expect(option.series[2].markLine.data).toEqual([{ xAxis: 0 }, { yAxis: 0 }]);
  });

  it('table rows read the levels in percent', () => {
    expect(QUADRANT_TABLE.mapRow('已完成', 1, -1, '写')).toEqual(['写', '100%', '0%', '已完成']);
    expect(QUADRANT_TABLE.mapRow('未完成', 0, 0, '整理')).toEqual(['整理', '50%', '50%', '未完成']);
  });
});

describe('notes', () => {
  const notes = [
    note({ note_date: '2024-03-06', content: '复盘 复盘 写作', word_count: 6 }),
    note({ note_date: '2024-03-05', content: 'a 复盘', word_count: undefined }),
    note({ note_date: '2024-03-06', content: '', word_count: 4 }),
  ];

  it('groups by day, dates ascending, a missing word count as 0', () => {
    expect(notesByDay(notes)).toEqual([
      { date: '2024-03-05', count: 1, words: 0 },
      { date: '2024-03-06', count: 2, words: 10 },
    ]);
    expect(noteFigures(notes)).toEqual({ count: 3, days: 2, words: 10, dailyWords: 5 });
    expect(noteFigures([])).toEqual({ count: 0, days: 0, words: 0, dailyWords: 0 });
  });

  it('has the trend chart\'s tooltip, with the notes units', () => {
    const tooltip = (notesOption(notes, palette) as any).tooltip;
    expect(tooltip).toMatchObject({ trigger: 'axis', axisPointer: { type: 'shadow' } });
    expect(tooltip.formatter([{ axisValueLabel: '2024-03-06', marker: '●', seriesName: '字数', value: 10 }])).toBe('2024-03-06<br/>●字数：10 字');
  });

  it.each([
    ['counts words of notes; single letters drop', [], notes, [['复盘', 3], ['写作', 1]]],
    ['plan titles and remarks join the text; punctuation splits', [plan({ title: '晨跑，5km', note: '晨跑' })], [], [['晨跑', 2], ['5km', 1]]],
    ['letter case counts; ties keep their first appearance', [plan({ title: 'Go go GO go' })], [], [['go', 2], ['Go', 1], ['GO', 1]]],
    ['nothing long enough gives no words', [plan({ title: '写 a' })], [], []],
  ])('cloud: %s', (_name, plans, notesList, expected) => {
    expect(cloudWords(plans, notesList).map(({ word, count }) => [word, count])).toEqual(expected);
  });

  it('keeps at most 40 words', () => {
    const many = Array.from({ length: 45 }, (_, i) => `w${i}`).join(' ');
    expect(cloudWords([], [note({ content: many })])).toHaveLength(40);
  });
});

describe('empty period', () => {
  const nothingAsked = stats({}, { total_required: 0 });
  it.each([
    ['no statistics yet', null, [], [], false],
    ['nothing required, no plans, no notes', nothingAsked, [], [], true],
    ['no buckets', stats({ buckets: [] }), [], [], true],
    ['nothing required but a plan', nothingAsked, [plan()], [], false],
    ['nothing required but a note', nothingAsked, [], [note()], false],
    ['a summary without total_required', stats({}, { total_required: undefined }), [], [], false],
    ['required check-ins', stats(), [], [], false],
  ])('%s', (_name, s, plans, notesList, empty) => {
    expect(isEmptyPeriod(s, plans, notesList)).toBe(empty);
  });
});
