import { describe, expect, it, vi } from 'vitest';
import { themePalette } from '../core/theme';
import { deriveChartTable } from './chartTable';
import {
  MOOD_QUADRANT_TABLE,
  emotionDays,
  emotionTrendOption,
  hexAlpha,
  moodHeatOption,
  moodInsight,
  moodQuadrantOption,
  weekdayIndex,
  weekdayMeans,
  weekdayRadarOption,
} from './emotionOptions';
import { bucket, day, note, stats } from '../testing/stats';

const palette = themePalette('modern-blue');
const moodNote = (note_date: string, mood: 1 | 2 | 3 | 4 | 5 | null) => note({ note_date, mood });

// 2024-03-04 is a Monday.
const s = stats({
  range_start: '2024-03-04',
  buckets: [
    bucket({ days: [day('2024-03-11', 1, 2, 80), day('2024-03-12', 2, 0, 0)] }),
    bucket({ days: [day('2024-03-05', 2, 1, 40), day('2024-03-11', 1, 2, 60)] }),
  ],
});
const notes = [moodNote('2024-03-11', 3), moodNote('2024-03-11', 4), moodNote('2024-03-06', 3), moodNote('2024-03-06', 3), moodNote('2024-03-06', 4), moodNote('2024-03-07', null)];
const days = emotionDays(notes, s);

describe('emotion rows', () => {
  it('one row per date with a mood or an energy; a day without requirement gives no energy; a later date occurrence wins', () => {
    expect(days).toEqual([
      { date: '2024-03-05', mood: null, energy: 40 },
      { date: '2024-03-06', mood: 10 / 3, energy: null },
      { date: '2024-03-11', mood: 3.5, energy: 60 },
    ]);
    expect(emotionDays([], null)).toEqual([]);
  });

  it.each([
    ['2024-03-04', 0],
    ['2024-03-10', 6],
    ['2024-12-30', 0],
  ])('%s has weekday %i, also on a device west of UTC', (date, weekday) => {
    try {
      for (const tz of ['UTC', 'America/Los_Angeles', 'Pacific/Pago_Pago']) {
        vi.stubEnv('TZ', tz);
        expect([tz, weekdayIndex(date)]).toEqual([tz, weekday]);
      }
    } finally {
      vi.unstubAllEnvs();
    }
  });

  it.each([
    ['the mean of daily means and the best day', days, { mean: '3.4', bestDay: '03-11' }],
    ['the earlier of two best days', [{ date: '2024-03-02', mood: 4, energy: null }, { date: '2024-03-01', mood: 2, energy: null }, { date: '2024-03-03', mood: 4, energy: null }], { mean: '3.3', bestDay: '03-02' }],
    ['no mood at all', [{ date: '2024-03-02', mood: null, energy: 50 }], null],
  ])('insight: %s', (_name, rows, insight) => {
    expect(moodInsight(rows)).toEqual(insight);
  });
});

describe('emotion charts', () => {
  it('the quadrant takes only days with both values; moods 3 and 4 at a rate of 80 sit at (0.6, 0.25)', () => {
    const option = moodQuadrantOption(emotionDays([moodNote('2024-03-11', 3), moodNote('2024-03-11', 4)], stats({ buckets: [bucket({ days: [day('2024-03-11', 1, 1, 80), day('2024-03-12', 2, 1, 50)] })] })), palette) as any;
    expect(option.series[0].data).toEqual([[0.6000000000000001, 0.25, '2024-03-11']]);
    expect(option.tooltip.formatter({ data: [0.6, 0.25, '2024-03-11'] })).toBe('2024-03-11<br/>能量(完成率代理)：80%<br/>愉悦度：4/5');
    expect(MOOD_QUADRANT_TABLE.mapRow('', 0.6, 0.25, '2024-03-11')).toEqual(['2024-03-11', '80%', '4/5']);
    expect(deriveChartTable(option, undefined, MOOD_QUADRANT_TABLE)?.headers).toEqual(['名称', 'x', 'y']);
  });

  it('the heat map draws every day with a mood, unrounded, in seven-day blocks from the statistics start; tooltip and table read one decimal', () => {
    const option = moodHeatOption(days, s, palette) as any;
    expect(option.series[0].data).toEqual([[0, 2, 10 / 3], [1, 0, 3.5]]);
    expect(option.xAxis.data).toEqual(['W1', 'W2']);
    expect(option.tooltip.formatter({ value: [0, 2, 10 / 3] })).toBe('周三 第1周：3.3/5');
    expect(deriveChartTable(option)?.rows[0]).toEqual(['W1', null, null, '3.3', null, null, null, null]);
    expect(deriveChartTable(option)?.rows[1]).toEqual(['W2', '3.5', null, null, null, null, null, null]);
  });

  it('without statistics the heat map counts from the first row', () => {
    const option = moodHeatOption(emotionDays([moodNote('2024-03-20', 5), moodNote('2024-03-27', 1)], null), null, palette) as any;
    expect(option.series[0].data).toEqual([[0, 2, 5], [1, 2, 1]]);
  });

  it('the trend leaves gaps where a value is missing', () => {
    const option = emotionTrendOption(days, palette) as any;
    expect(option.xAxis.data).toEqual(['03-05', '03-06', '03-11']);
    expect(option.series.map((series: any) => [series.name, series.data])).toEqual([
      ['愉悦度(归一)', [null, 58, 63]],
      ['能量(完成率)', [40, null, 60]],
    ]);
  });

  it('the radar averages by weekday, 0 for a weekday without values', () => {
    const rows = [
      { date: '2024-03-04', mood: 5, energy: 100 },
      { date: '2024-03-11', mood: 2, energy: 51 },
      { date: '2024-03-05', mood: null, energy: 30 },
    ];
    expect(weekdayMeans(rows)).toEqual({ energy: [76, 30, 0, 0, 0, 0, 0], pleasure: [63, 0, 0, 0, 0, 0, 0] });
    const option = weekdayRadarOption(rows, palette) as any;
    expect(option.series[0].data.map((item: any) => item.name)).toEqual(['能量', '愉悦度']);
    expect(option.series[0].data[1].areaStyle.color).toBe(hexAlpha(palette.accent, 0.12));
    expect(deriveChartTable(option)?.headers).toEqual(['维度', '能量', '愉悦度']);
  });

  it('hexAlpha reads the three hex pairs', () => {
    expect(hexAlpha('#19c2c2', 0.12)).toBe('rgba(25,194,194,0.12)');
  });
});
