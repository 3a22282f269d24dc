import type { Route, RouteKeypoint } from './routeRecords';

const point = (lng: number, lat: number, name: string | null): RouteKeypoint => ({ lng, lat, name });

/** A small route; its id doubles as its name unless given. */
export function route(id: string, over: Partial<Route> = {}): Route {
  return {
    id,
    name: id,
    description: null,
    mode: 'walk',
    distance_m: 1200,
    duration_s: 900,
    created_at: '2025-03-12T08:00:00.000Z',
    share_url: `https://surl.amap.com/${id}`,
    polyline: [
      [120.1, 30.2],
      [120.2, 30.3],
    ],
    keypoints: { start: point(120.1, 30.2, '起点'), end: point(120.2, 30.3, '终点'), vias: [] },
    ...over,
  };
}

export { point };
