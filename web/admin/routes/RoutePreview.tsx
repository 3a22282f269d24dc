import { ROUTE_MODE_LABELS, routeEmbedUrl, type Route } from './routeRecords';

/** AMap's directions embed page for one route (no key needed), with its share link. */
export function RoutePreview({ route }: { route: Route }) {
  const vias = route.keypoints.vias ?? [];
  const openLink = () => window.open(route.share_url, '_blank', 'noopener,noreferrer');
  return (
    <div className="route-preview">
      {route.share_url && (
        <div className="route-preview__links">
          <a href={route.share_url} target="_blank" rel="noopener noreferrer" title={route.share_url}>
            {route.share_url}
          </a>
          <button type="button" className="btn btn--sm" onClick={openLink}>
            新页面打开 ↗
          </button>
        </div>
      )}
      <iframe
        key={route.id}
        className="route-preview__frame"
        title={`路线预览：${route.name}`}
        src={routeEmbedUrl(route)}
        allowFullScreen
        referrerPolicy="no-referrer"
      />
      {route.mode !== 'drive' && vias.length > 0 && (
        <p className="route-preview__note">
          高德路线预览的途经点仅驾车模式生效，{ROUTE_MODE_LABELS[route.mode]}模式下上图可能只有起终点 —— 完整轨迹请切「地图」视图。
        </p>
      )}
    </div>
  );
}
