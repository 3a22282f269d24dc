import { afterEach, describe, expect, it } from 'vitest';
import { themePalette } from '../core/theme';
import { HEAT_GRID_BOTTOM, quadrantAxes, quadrantMarkLine, seriesColor, visualMapFor } from './chartOptions';

const palette = themePalette('modern-blue');

describe('seriesColor', () => {
  afterEach(() => document.documentElement.style.removeProperty('--c-primary-100'));

  it.each([
    ['main', palette.primary],
    ['compare', palette.accent],
    ['heat', palette.primary],
    ['wash', palette.primarySoft],
    ['other', undefined],
  ])('role %s', (role, colour) => {
    expect(seriesColor(palette, role)).toBe(colour);
  });

  it('reads the wash from the root at the time of the call, so it follows a theme change', () => {
    document.documentElement.style.setProperty('--c-primary-100', ' #DBE6FF ');
    expect(seriesColor(palette, 'wash')).toBe('#DBE6FF');
    document.documentElement.style.setProperty('--c-primary-100', '#175040');
    expect(seriesColor(palette, 'wash')).toBe('#175040');
  });
});

describe('kit builders', () => {
  it('visualMapFor lays a scale of the given range and colours across the bottom margin the heat grid leaves free', () => {
    const scale = visualMapFor({ min: 1, max: 5, colors: ['#e8ecf3', '#2559E0'], textColor: '#5C6675' });
    expect(scale).toMatchObject({ orient: 'horizontal', left: 'center', min: 1, max: 5, inRange: { color: ['#e8ecf3', '#2559E0'] }, textStyle: { color: '#5C6675' } });
    // Its bar and the 12 px value labels at the bar's handles stay under the grid, never over a cell.
    expect(scale.bottom + scale.itemWidth + 2 * 12).toBeLessThanOrEqual(HEAT_GRID_BOTTOM);
  });

  it('quadrantAxes builds two label-less value axes from -1.2 to 1.2 with an arrow at the far end', () => {
    const { xAxis, yAxis } = quadrantAxes({ xName: '紧急', yName: '重要', borderColor: '#eee', textColor: '#555' });
    for (const [axis, name] of [[xAxis, '紧急'], [yAxis, '重要']] as const) {
      expect(axis).toMatchObject({
        type: 'value',
        min: -1.2,
        max: 1.2,
        name,
        nameLocation: 'end',
        nameGap: 14,
        nameTextStyle: { color: '#555', fontSize: 12 },
        axisLabel: { show: false },
        axisTick: { show: false },
        axisLine: { lineStyle: { color: '#eee' }, symbol: ['none', 'arrow'] },
        splitLine: { lineStyle: { color: '#eee' } },
      });
    }
  });

  it('quadrantMarkLine draws the silent dashed cross through the origin', () => {
    expect(quadrantMarkLine('#999')).toEqual({
      silent: true,
      symbol: ['none', 'none'],
      label: { show: false },
      lineStyle: { type: 'dashed', color: '#999' },
      data: [{ xAxis: 0 }, { yAxis: 0 }],
    });
  });
});
