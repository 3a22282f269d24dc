import { useEffect, useRef, useState } from 'react';
import { SelectPicker } from '../../core/ui';
import { loadMapScript, mapConfigured, type AMapGlobal, type AMapMap, type AMapOverlay } from './amap';
import { AMAP_SCRIPT_HOST, MAP_STYLES, routeColor, type Route } from './routeRecords';

export interface MapStatusReport {
  ready: boolean;
  error: string | null;
}

interface RouteMapProps {
  routes: Route[];
  onStatus: (status: MapStatusReport) => void;
}

const START_CENTER = [116.3045, 39.958];
const FIT_MARGINS: [number, number, number, number] = [60, 60, 60, 60];
const FULL_FEATURES = ['bg', 'road', 'building', 'point', 'label'];
const MASKED_FEATURES = ['bg', 'road'];

const styleAddress = (style: string) => `amap://styles/${style}`;

/** The lines and point markers of the routes, each in the colour of its position. */
export function routeOverlays(AMap: AMapGlobal, routes: Route[]): AMapOverlay[] {
  const marker = (lng: number, lat: number, radius: number, fillColor: string) =>
    new AMap.CircleMarker({
      center: new AMap.LngLat(lng, lat),
      radius,
      strokeColor: '#fff',
      strokeWeight: 2,
      fillColor,
      fillOpacity: 1,
      zIndex: 200,
      bubble: false,
    });
  return routes.flatMap((route, index) => {
    const color = routeColor(index);
    const { start, end, vias = [] } = route.keypoints;
    return [
      new AMap.Polyline({
        path: route.polyline.map(([lng, lat]) => new AMap.LngLat(lng, lat)),
        strokeColor: color,
        strokeWeight: 6,
        strokeOpacity: 1,
        lineJoin: 'round',
        lineCap: 'round',
        zIndex: 100,
      }),
      marker(start.lng, start.lat, 7, color),
      marker(end.lng, end.lat, 7, '#FFFFFF'),
      ...vias.map((via) => marker(via.lng, via.lat, 5, '#8FA6BF')),
    ];
  });
}

/** The imported tracks drawn on an AMap map, with a masking switch, a style picker and a legend. */
export function RouteMap({ routes, onStatus }: RouteMapProps) {
  const canvas = useRef<HTMLDivElement>(null);
  const map = useRef<{ AMap: AMapGlobal; map: AMapMap } | null>(null);
  const drawn = useRef<AMapOverlay[]>([]);
  const report = useRef(onStatus);
  report.current = onStatus;
  const [ready, setReady] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [masked, setMasked] = useState(false);
  const [style, setStyle] = useState(MAP_STYLES[0].value);

  useEffect(() => {
    let gone = false;
    loadMapScript()
      .then((AMap) => {
        if (gone || !canvas.current) return;
        const created = new AMap.Map(canvas.current, {
          zoom: 14,
          center: START_CENTER,
          mapStyle: styleAddress(MAP_STYLES[0].value),
          viewMode: '2D',
          resizeEnable: true,
        });
        map.current = { AMap, map: created };
        setReady(true);
      })
      .catch((failure: unknown) => {
        if (!gone) setError(failure instanceof Error && failure.message ? failure.message : '地图加载失败');
      });
    return () => {
      gone = true;
      map.current?.map.destroy();
      map.current = null;
    };
  }, []);

  useEffect(() => {
    if (error !== null) {
      report.current({ ready: false, error });
      return;
    }
    const current = map.current;
    if (!ready || !current) return;
    if (drawn.current.length > 0) current.map.remove(drawn.current);
    drawn.current = [];
    if (routes.length === 0) return;
    const overlays = routeOverlays(current.AMap, routes);
    current.map.add(overlays);
    current.map.setFitView(overlays, false, FIT_MARGINS);
    drawn.current = overlays;
    report.current({ ready: true, error: null });
  }, [routes, ready, error]);

  const switchMasking = (on: boolean) => {
    setMasked(on);
    try {
      map.current?.map.setFeatures(on ? MASKED_FEATURES : FULL_FEATURES);
      map.current?.map.setStatus({ showLabel: !on });
    } catch {
      // The look is a nicety; a map that refuses it keeps its current one.
    }
  };

  const chooseStyle = (value: string) => {
    setStyle(value);
    map.current?.map.setMapStyle(styleAddress(value));
  };

  if (error !== null) {
    return (
      <div className="route-map__error" role="alert">
        <div>{error}</div>
        <div className="route-map__hint">
          {mapConfigured()
            ? `JS API 模式需要能访问${AMAP_SCRIPT_HOST}；也可切「预览」视图（无 Key 依赖）。`
            : '可切「预览」视图查看路线（无 Key 依赖）。'}
        </div>
      </div>
    );
  }

  return (
    <div className="route-map">
      <div className="route-map__bar">
        <label className="route-map__mask">
          <input type="checkbox" checked={masked} onChange={(event) => switchMasking(event.target.checked)} />
          脱敏（只留道路，隐藏所有文字）
        </label>
        <span className="route-map__style">
          底图
          <SelectPicker value={style} options={MAP_STYLES} onChange={chooseStyle} ariaLabel="底图样式" />
        </span>
      </div>
      <div ref={canvas} className="route-map__canvas" />
      {routes.length > 1 && (
        <ul className="route-map__legend">
          {routes.map((route, index) => (
            <li key={route.id}>
              <span className="route-map__swatch" style={{ background: routeColor(index) }} />
              {route.name}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
