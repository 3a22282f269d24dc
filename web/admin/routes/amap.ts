import { AMAP_SCRIPT_HOST } from './routeRecords';

/*
 * The AMap JS API 2.0, loaded once at run time with the build's key and
 * security code. Only the parts the routes map uses are typed.
 */

export interface AMapLngLat {
  readonly __lngLat: true;
}

export interface AMapOverlay {
  readonly __overlay: true;
}

export interface AMapMap {
  add(overlays: AMapOverlay[]): void;
  remove(overlays: AMapOverlay[]): void;
  setFitView(overlays: AMapOverlay[], immediately: boolean, margins: [number, number, number, number]): void;
  setFeatures(features: string[]): void;
  setStatus(status: { showLabel: boolean }): void;
  setMapStyle(style: string): void;
  destroy(): void;
}

export interface AMapGlobal {
  Map: new (container: HTMLElement, options: Record<string, unknown>) => AMapMap;
  LngLat: new (lng: number, lat: number) => AMapLngLat;
  Polyline: new (options: Record<string, unknown>) => AMapOverlay;
  CircleMarker: new (options: Record<string, unknown>) => AMapOverlay;
}

declare global {
  interface Window {
    AMap?: AMapGlobal;
    _AMapSecurityConfig?: { securityJsCode: string };
  }
}

export interface MapCredentials {
  key: string;
  securityCode: string;
}

/** The build's credentials (config/build.json); both empty when the map is not configured. */
export const BUILD_MAP_CREDENTIALS: MapCredentials = { key: __AMAP_KEY__, securityCode: __AMAP_SECURITY_CODE__ };

export const mapConfigured = (credentials: MapCredentials = BUILD_MAP_CREDENTIALS) =>
  credentials.key !== '' && credentials.securityCode !== '';

export const MAP_NOT_CONFIGURED = '地图未配置：本版本构建时没有设置高德地图 Key 和安全密钥';
export const GLOBAL_MISSING = 'AMap 脚本已加载但全局对象缺失（Key 可能无效）';
export const SCRIPT_FAILED = '高德地图脚本加载失败，请检查网络';

export const mapScriptUrl = (key: string) => `https://${AMAP_SCRIPT_HOST}/maps?v=2.0&key=${encodeURIComponent(key)}`;

let pending: Promise<AMapGlobal> | null = null;

/**
 * The map API's global object. One load at a time is shared; a script that
 * loads without the global stays failed, a network failure is tried again by
 * the next call. Without credentials nothing is fetched.
 */
export function loadMapScript(credentials: MapCredentials = BUILD_MAP_CREDENTIALS): Promise<AMapGlobal> {
  if (window.AMap) return Promise.resolve(window.AMap);
  if (pending) return pending;
  if (!mapConfigured(credentials)) return Promise.reject(new Error(MAP_NOT_CONFIGURED));
  const load = new Promise<AMapGlobal>((resolve, reject) => {
    window._AMapSecurityConfig = { securityJsCode: credentials.securityCode };
    const script = document.createElement('script');
    script.async = true;
    script.src = mapScriptUrl(credentials.key);
    script.onload = () => (window.AMap ? resolve(window.AMap) : reject(new Error(GLOBAL_MISSING)));
    script.onerror = () => {
      if (pending === load) pending = null;
      reject(new Error(SCRIPT_FAILED));
    };
    document.head.appendChild(script);
  });
  pending = load;
  return load;
}

