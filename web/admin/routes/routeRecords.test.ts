import { describe, expect, it } from 'vitest';
import {
  newestFirst,
  routeCreatedText,
  routeDistanceText,
  routeDurationText,
  routeEmbedUrl,
  shortRouteName,
} from './routeRecords';
import { point, route } from './testRoutes';

describe('route texts', () => {
  it.each([
    [12345, '12.3 km'],
    [1000, '1.0 km'],
    [999, '999 m'],
    [0, '0 m'],
    [null, ''],
  ])('distance %j reads %j', (metres, text) => {
    expect(routeDistanceText(metres)).toBe(text);
  });

  it.each([
    [5400, '约 90 分钟'],
    [89, '约 1 分钟'],
    [90, '约 2 分钟'],
    [60, '约 1 分钟'],
    [59, '59 秒'],
    [null, ''],
  ])('duration %j reads %j', (seconds, text) => {
    expect(routeDurationText(seconds)).toBe(text);
  });

  it.each([
    ['断桥残雪 → 雷峰塔', '断桥残雪 → 雷峰塔'],
    ['一二三四五六七八九十一二三四五', '一二三四五六七八九十一二三四五'],
    ['一二三四五六七八九十一二三四五六七八九十', '一二三四五六七八九十一二三四五…'],
    ['🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲', '🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲🚲…'],
  ])('the list shows %j as %j', (name, shown) => {
    expect(shortRouteName(name)).toBe(shown);
  });

  it('writes the creation time in local time, and nothing for an unreadable one', () => {
    const local = new Date(2025, 2, 5, 7, 4);
    expect(routeCreatedText(local.toISOString())).toBe('2025-03-05 07:04');
    expect(routeCreatedText('not a time')).toBe('');
  });

  it('sorts newest first by the creation text', () => {
    const list = [route('a', { created_at: '2025-01-02T00:00:00Z' }), route('b', { created_at: '2025-03-01T00:00:00Z' }), route('c', { created_at: '2025-02-01T00:00:00Z' })];
    expect(newestFirst(list).map((r) => r.id)).toEqual(['b', 'c', 'a']);
  });
});

describe('routeEmbedUrl', () => {
  const walk = route('w', {
    mode: 'walk',
    keypoints: {
      start: point(121.47, 31.23, '人民广场'),
      end: point(121.5, 31.24, null),
      vias: [point(121.48, 31.231, 'A'), point(121.49, 31.235, 'B 点')],
    },
  });

  it('lists start, end, mode, fixed parameters, then the vias joined by ";"', () => {
    const url = new URL(routeEmbedUrl(walk));
    expect(url.protocol).toBe('https:');
    expect(url.pathname).toBe('/ssr/embed/dir');
    expect(url.search).toBe(
      `?from=121.47,31.23,${encodeURIComponent('人民广场')}&to=121.5,31.24,&type=walk&policy=1&platform=pc&src=orvane_route` +
        '&via=121.48,31.231,A;121.49,31.235,B%20%E7%82%B9',
    );
  });

  it('leaves out via for a route without vias', () => {
    expect(routeEmbedUrl(route('d', { mode: 'drive' }))).toMatch(/&type=drive&policy=1&platform=pc&src=orvane_route$/);
  });
});
