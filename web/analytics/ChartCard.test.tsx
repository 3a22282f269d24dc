import { Component } from 'react';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PHONE_QUERY } from '../core/ui';
import { ChartCard, drawnOption, effectiveHeight } from './ChartCard';

const resizes = vi.fn();
const drawn: { option?: Record<string, unknown>; height?: unknown; showLoading?: boolean }[] = [];

vi.mock('./echarts', () => ({ echarts: {} }));
vi.mock('echarts-for-react/esm/core', () => ({
  default: class FakeChart extends Component<{ option: Record<string, unknown>; style: { height: unknown }; showLoading: boolean }> {
    getEchartsInstance() {
      return { resize: resizes };
    }
    render() {
      drawn.push({ option: this.props.option, height: this.props.style.height, showLoading: this.props.showLoading });
      return <div data-testid="chart" />;
    }
  },
}));

let narrow = false;
const mediaListeners = new Set<() => void>();
beforeEach(() => {
  narrow = false;
  drawn.length = 0;
  mediaListeners.clear();
  resizes.mockClear();
  vi.stubGlobal('matchMedia', (query: string) => ({
    get matches() {
      return query === PHONE_QUERY && narrow;
    },
    addEventListener: (_type: string, listener: () => void) => mediaListeners.add(listener),
    removeEventListener: (_type: string, listener: () => void) => mediaListeners.delete(listener),
  }));
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const bars = {
  tooltip: { trigger: 'axis' },
  xAxis: { type: 'category', data: ['a', 'b'] },
  series: [
    { type: 'bar', name: '完成数', data: [1, 2] },
    { type: 'line', name: '完成率', data: [50, null] },
  ],
};
const quadrant = { xAxis: { type: 'value' }, yAxis: { type: 'value' }, series: [{ type: 'scatter', data: [[0, 0]] }] };

describe('chart sizing and the drawn option', () => {
  it.each([
    [320, true, 220],
    [240, true, 220],
    [120, true, 200],
    [320, false, 320],
    [240, false, 240],
  ])('asked %i px on a narrow screen %s: %i px', (height, isNarrow, expected) => {
    expect(effectiveHeight(height, isNarrow)).toBe(expected);
  });

  it('copies the option, stills it under reduced motion and confines its tooltip, placed at once and wrapped within the chart', () => {
    const option = { tooltip: { trigger: 'item' }, series: [] };
    const tooltip = { trigger: 'item', confine: true, transitionDuration: 0, extraCssText: expect.stringContaining('max-width:100%;white-space:normal;') };
    expect(drawnOption(option, true)).toEqual({ tooltip, series: [], animation: false });
    expect(drawnOption(option, false)).toEqual({ tooltip, series: [] });
    expect(option).toEqual({ tooltip: { trigger: 'item' }, series: [] });
    expect(drawnOption(null, false)).toEqual({});
  });

  it('draws a narrow screen at the clamped height', () => {
    narrow = true;
    render(<ChartCard title="趋势" option={bars} height={320} />);
    expect(drawn.at(-1)?.height).toBe(220);
  });

  it('follows the narrow-screen query live and resizes the chart at once when its height changes', () => {
    render(<ChartCard title="趋势" option={bars} height={320} />);
    expect(drawn.at(-1)?.height).toBe(320);
    narrow = true;
    act(() => mediaListeners.forEach((listener) => listener()));
    expect(drawn.at(-1)?.height).toBe(220);
    expect(resizes).toHaveBeenCalledTimes(1);
  });

  it('resizes the chart once, 150 ms after the last window resize', () => {
    vi.useFakeTimers();
    render(<ChartCard title="趋势" option={bars} />);
    for (let i = 0; i < 3; i += 1) {
      window.dispatchEvent(new Event('resize'));
      act(() => void vi.advanceTimersByTime(100));
    }
    expect(resizes).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(50));
    expect(resizes).toHaveBeenCalledTimes(1);
    // The chart measures its box again instead of keeping the size of its first draw.
    expect(resizes).toHaveBeenCalledWith({ width: 'auto', height: 'auto' });
  });
});

describe('ChartCard', () => {
  it('an empty option hides the table button and never shows the table', () => {
    render(<ChartCard title="空" option={{}} />);
    expect(screen.queryByRole('button', { name: '查看数据表' })).toBeNull();
    expect(screen.queryByRole('region')).toBeNull();
  });

  it('names the chart box by title and hint, and "数据图表" without a title', () => {
    const { rerender } = render(<ChartCard title="周活跃度" hint="按星期聚合" option={bars} />);
    expect(screen.getByRole('img', { name: '周活跃度。按星期聚合' })).toBeInTheDocument();
    rerender(<ChartCard option={bars} />);
    expect(screen.getByRole('img', { name: '数据图表' })).toBeInTheDocument();
  });

  it('opens the table with units in full-width parentheses and "—" for missing values, and closes it', () => {
    render(<ChartCard title="完成率趋势" option={bars} tableUnits={{ 完成数: ' 项', 完成率: '%' }} />);
    const button = screen.getByRole('button', { name: '查看数据表' });
    expect(button).toHaveAttribute('aria-expanded', 'false');
    fireEvent.click(button);
    const region = screen.getByRole('region', { name: '完成率趋势数据表' });
    expect(button).toHaveAttribute('aria-controls', region.id);
    expect(within(region).getAllByRole('columnheader').map((cell) => cell.textContent)).toEqual(['类目', '完成数（项）', '完成率（%）']);
    expect(within(region).getAllByRole('row')[2].textContent).toBe('b2—');
    fireEvent.click(screen.getByRole('button', { name: '收起数据表' }));
    expect(screen.queryByRole('region')).toBeNull();
  });

  it('a quadrant chart without a scatter table shows the note when its table is opened', () => {
    render(<ChartCard title="四象限" option={quadrant} />);
    fireEvent.click(screen.getByRole('button', { name: '查看数据表' }));
    expect(screen.getByRole('region', { name: '四象限数据表' })).toHaveTextContent('该图无表格化数据 —— 纯文本图形不提供表格视图。');
  });

  it('keeps the table open while the option changes', () => {
    const { rerender } = render(<ChartCard title="趋势" option={bars} />);
    fireEvent.click(screen.getByRole('button', { name: '查看数据表' }));
    rerender(<ChartCard title="趋势" option={{ ...bars }} loading />);
    expect(screen.getByRole('region', { name: '趋势数据表' })).toBeInTheDocument();
    expect(drawn.at(-1)?.showLoading).toBe(true);
  });

  it('draws the page legend with filled and hollow swatches', () => {
    const { container } = render(
      <ChartCard
        title="四象限"
        option={quadrant}
        htmlLegend={[
          { label: '已完成（实心）', color: 'rgb(1, 2, 3)' },
          { label: '未完成（空心）', color: 'rgb(4, 5, 6)', hollow: true },
        ]}
      />,
    );
    const swatches = container.querySelectorAll<HTMLElement>('.chc-legend-item .chc-swatch');
    expect(swatches[0].style.background).toBe('rgb(1, 2, 3)');
    expect(swatches[1]).toHaveClass('chc-swatch--hollow');
    expect(swatches[1].style.borderColor).toBe('rgb(4, 5, 6)');
    expect(container.querySelector('.chc-legend')).toHaveTextContent('已完成（实心）未完成（空心）');
  });
});
