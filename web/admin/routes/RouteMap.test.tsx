import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RouteMap } from './RouteMap';
import { point, route } from './testRoutes';

/** A stand-in for the AMap global that records what the page asks of it. */
function fakeAMap() {
  const calls: { add: unknown[][]; remove: unknown[][]; fit: unknown[][]; features: string[][]; destroyed: number } = {
    add: [],
    remove: [],
    fit: [],
    features: [],
    destroyed: 0,
  };
  const overlay = (kind: string) =>
    function (this: Record<string, unknown>, options: Record<string, unknown>) {
      Object.assign(this, { kind, ...options });
    };
  const AMap = {
    Map: function (this: Record<string, unknown>, _container: HTMLElement, options: Record<string, unknown>) {
      Object.assign(this, {
        options,
        add: (list: unknown[]) => calls.add.push(list),
        remove: (list: unknown[]) => calls.remove.push(list),
        setFitView: (...args: unknown[]) => calls.fit.push(args),
        setFeatures: (list: string[]) => calls.features.push(list),
        setStatus: () => {},
        setMapStyle: () => {},
        destroy: () => (calls.destroyed += 1),
      });
    },
    LngLat: function (this: Record<string, unknown>, lng: number, lat: number) {
      Object.assign(this, { lng, lat });
    },
    Polyline: overlay('line'),
    CircleMarker: overlay('marker'),
  };
  return { AMap, calls };
}

let fake: ReturnType<typeof fakeAMap>;
beforeEach(() => {
  fake = fakeAMap();
  window.AMap = fake.AMap as never;
});
afterEach(() => {
  delete window.AMap;
});

const settle = () => act(async () => {});

describe('RouteMap', () => {
  it('draws routes in the colours of their positions, fits the view to them and shows a legend', async () => {
    const onStatus = vi.fn();
    const routes = [route('c'), route('a', { keypoints: { start: point(1, 2, 's'), end: point(3, 4, 'e'), vias: [point(5, 6, 'v')] } }), route('b')];
    const view = render(<RouteMap routes={routes} onStatus={onStatus} />);
    await settle();
    const drawn = fake.calls.add[0] as Record<string, unknown>[];
    const lines = drawn.filter((o) => o.kind === 'line');
    expect(lines.map((l) => l.strokeColor)).toEqual(['#1D9E75', '#2C4A6B', '#C77E3E']);
    const markers = drawn.filter((o) => o.kind === 'marker');
    expect(markers.map((m) => [m.fillColor, m.radius])).toEqual([
      ['#1D9E75', 7], ['#FFFFFF', 7],
      ['#2C4A6B', 7], ['#FFFFFF', 7], ['#8FA6BF', 5],
      ['#C77E3E', 7], ['#FFFFFF', 7],
    ]);
    expect(fake.calls.fit).toEqual([[drawn, false, [60, 60, 60, 60]]]);
    expect(onStatus).toHaveBeenLastCalledWith({ ready: true, error: null });
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual(['c', 'a', 'b']);

    view.rerender(<RouteMap routes={routes.slice(0, 1)} onStatus={onStatus} />);
    await settle();
    expect(fake.calls.remove).toEqual([drawn]);
    expect(screen.queryAllByRole('listitem')).toHaveLength(0);
    view.unmount();
    expect(fake.calls.destroyed).toBe(1);
  });

  it('masks the map to roads without labels and back', async () => {
    render(<RouteMap routes={[route('a')]} onStatus={() => {}} />);
    await settle();
    const mask = screen.getByLabelText('脱敏（只留道路，隐藏所有文字）');
    fireEvent.click(mask);
    fireEvent.click(mask);
    expect(fake.calls.features).toEqual([['bg', 'road'], ['bg', 'road', 'building', 'point', 'label']]);
  });

  it('says plainly that the map is not configured, and reports it', async () => {
    delete window.AMap;
    const onStatus = vi.fn();
    render(<RouteMap routes={[route('a')]} onStatus={onStatus} />);
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('地图未配置');
    expect(screen.getByRole('alert')).toHaveTextContent('可切「预览」视图');
    expect(onStatus).toHaveBeenCalledWith({ ready: false, error: expect.stringContaining('地图未配置') });
    expect(document.head.querySelector('script')).toBeNull();
  });
});
