import { TEXT_LIMITS, type RecordId } from '../../core/api';
import { parseServerTime, type LimitTable } from '../../core/utils';

/* Imported travel routes, their texts, and the address of AMap's directions embed page. */

export type RouteMode = 'walk' | 'cycle' | 'drive';

export interface RouteKeypoint {
  lng: number;
  lat: number;
  name: string | null;
}

export interface Route {
  id: RecordId;
  /** At most 50 characters. */
  name: string;
  /** At most 255 characters. */
  description: string | null;
  mode: RouteMode;
  distance_m: number | null;
  duration_s: number | null;
  created_at: string;
  /** The share link the route came from; may be empty. */
  share_url: string;
  /** The full track as [longitude, latitude] pairs. */
  polyline: [number, number][];
  keypoints: { start: RouteKeypoint; end: RouteKeypoint; vias?: RouteKeypoint[] };
}

/** PUT /routes/{id}. */
export interface RouteUpdateBody {
  name: string;
  description: string | null;
  mode: RouteMode;
}

/** The route forms' texts the service limits. */
export const ROUTE_LIMITS: LimitTable<'name' | 'description'> = {
  name: { label: '名称', max: TEXT_LIMITS.routes.name },
  description: { label: '描述', max: TEXT_LIMITS.routes.description },
};

export const ROUTE_MODE_LABELS: Readonly<Record<RouteMode, string>> = { walk: '步行', cycle: '骑行', drive: '驾车' };

/** Line colours by the route's position on the map, modulo 6. */
export const ROUTE_COLORS = ['#1D9E75', '#2C4A6B', '#C77E3E', '#7C5CBF', '#3E8FC7', '#B84A5C'] as const;

export const routeColor = (index: number) => ROUTE_COLORS[index % ROUTE_COLORS.length];

/** Base map styles (value, label); the first is where a map starts. */
export const MAP_STYLES = [
  { value: 'darkblue', label: '深蓝' },
  { value: 'dark', label: '深色' },
  { value: 'normal', label: '标准' },
  { value: 'whitesmoke', label: '极简浅色' },
  { value: 'light', label: '清爽' },
  { value: 'grey', label: '灰度' },
];

/** AMap's hosts: the JS API script, the web site with the directions embed page, and the short share links. */
export const AMAP_SCRIPT_HOST = 'webapi.amap.com';
export const AMAP_WEB_HOST = 'www.amap.com';
export const AMAP_SHARE_HOST = 'surl.amap.com';

const LIST_NAME_MAX = 15;

export function routeDistanceText(metres: number | null | undefined): string {
  if (metres === null || metres === undefined) return '';
  return metres >= 1000 ? `${(metres / 1000).toFixed(1)} km` : `${metres} m`;
}

export function routeDurationText(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined) return '';
  return seconds >= 60 ? `约 ${Math.round(seconds / 60)} 分钟` : `${seconds} 秒`;
}

/** Names longer than 15 code points are cut to 15 and "…". */
export function shortRouteName(name: string): string {
  const points = Array.from(name);
  return points.length > LIST_NAME_MAX ? `${points.slice(0, LIST_NAME_MAX).join('')}…` : name;
}

const two = (n: number) => String(n).padStart(2, '0');

/** Local "YYYY-MM-DD HH:MM" of the creation time; empty when it does not read as a time. */
export function routeCreatedText(createdAt: string | null | undefined): string {
  const moment = parseServerTime(createdAt);
  if (Number.isNaN(moment.getTime())) return '';
  return `${moment.getFullYear()}-${two(moment.getMonth() + 1)}-${two(moment.getDate())} ${two(moment.getHours())}:${two(moment.getMinutes())}`;
}

const pointText = (point: RouteKeypoint) => `${point.lng},${point.lat},${encodeURIComponent(point.name ?? '')}`;

/** The directions embed page for a route: start, end, mode, and the vias when it has any. */
export function routeEmbedUrl(route: Route): string {
  const { start, end, vias = [] } = route.keypoints;
  const params = [
    `from=${pointText(start)}`,
    `to=${pointText(end)}`,
    `type=${route.mode}`,
    'policy=1',
    'platform=pc',
    'src=orvane_route',
  ];
  if (vias.length > 0) params.push(`via=${vias.map(pointText).join(';')}`);
  return `https://${AMAP_WEB_HOST}/ssr/embed/dir?${params.join('&')}`;
}

/** Newest first, by `created_at` compared as text. */
export function newestFirst(routes: Route[]): Route[] {
  return [...routes].sort((a, b) => (a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0));
}
