import { useCallback, useEffect, useMemo, useReducer, useState } from 'react';
import { routeApi, type RecordId } from '../core/api';
import { AsyncState, ConfirmModal, loadErrorText, toastError, toastSuccess, useLoadSequence } from '../core/ui';
import { EditRouteModal } from './routes/EditRouteModal';
import { ImportRouteModal } from './routes/ImportRouteModal';
import { RouteMap, type MapStatusReport } from './routes/RouteMap';
import { RoutePreview } from './routes/RoutePreview';
import {
  ROUTE_MODE_LABELS,
  newestFirst,
  routeCreatedText,
  routeDistanceText,
  routeDurationText,
  shortRouteName,
  type Route,
} from './routes/routeRecords';
import { INITIAL_STAGE, mapStatusOf, stageReducer, type StageState } from './routes/routeStage';
import './routes/routes.css';

interface RouteItemProps {
  route: Route;
  stage: StageState;
  onBody: () => void;
  onMap: () => void;
  onTick: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

function RouteItem({ route, stage, onBody, onMap, onTick, onEdit, onDelete }: RouteItemProps) {
  const status = mapStatusOf(stage, route.id);
  const ticked = stage.ticked.includes(route.id);
  const active = ticked || stage.selected === route.id;
  const duration = routeDurationText(route.duration_s);
  return (
    <li className={active ? 'route-item route-item--active' : 'route-item'}>
      {stage.merge && <input type="checkbox" aria-label={`勾选 ${route.name}`} checked={ticked} onChange={onTick} />}
      <button type="button" className="route-item__body" onClick={onBody}>
        <span className="route-item__name" title={route.name}>
          {shortRouteName(route.name)}
        </span>
        <span className="route-item__meta">
          {ROUTE_MODE_LABELS[route.mode]} · {routeDistanceText(route.distance_m)}
          {duration && ` · ${duration}`}
        </span>
        <span className="route-item__meta">创建于 {routeCreatedText(route.created_at)}</span>
      </button>
      <div className="route-item__actions">
        {stage.merge && status === 'loading' && <span className="route-item__state route-item__state--loading">加载中…</span>}
        {stage.merge && status === 'error' && <span className="route-item__state route-item__state--error">✗ 加载失败</span>}
        <button
          type="button"
          className="btn btn--sm"
          title="在高德地图上查看这条已解析的完整轨迹"
          disabled={status === 'loading'}
          onClick={onMap}
        >
          {status === 'loading' ? '加载中…' : '地图'}
        </button>
        <button type="button" className="btn btn--sm" onClick={onEdit}>
          编辑
        </button>
        <button type="button" className="btn btn--sm ghost route-item__delete" onClick={onDelete}>
          删除
        </button>
      </div>
    </li>
  );
}

/** Travel routes imported from share links, previewed or drawn on the map, one or several at once. */
export default function RoutesPage() {
  const [routes, setRoutes] = useState<Route[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [stage, dispatch] = useReducer(stageReducer, INITIAL_STAGE);
  const [importing, setImporting] = useState(false);
  const [editing, setEditing] = useState<Route | null>(null);
  const [deleting, setDeleting] = useState<Route | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);
  const beginLoad = useLoadSequence();

  const load = useCallback(async () => {
    const current = beginLoad();
    setLoading(true);
    setError(null);
    try {
      const answer = await routeApi.list<Route>();
      if (!current()) return;
      const sorted = newestFirst(answer.items);
      setRoutes(sorted);
      dispatch({ type: 'loaded', existing: sorted.map((route) => route.id) });
    } catch (failure) {
      if (!current()) return;
      toastError(failure);
      setError(loadErrorText(failure));
    }
    if (current()) setLoading(false);
  }, [beginLoad]);

  useEffect(() => {
    void load();
  }, [load]);

  const ids = () => routes.map((route) => route.id);
  const byId = (id: RecordId) => routes.find((route) => route.id === id);
  const mapRoutes = useMemo(
    () => (Array.isArray(stage.view) ? stage.view.map((id) => routes.find((r) => r.id === id)).filter((r): r is Route => !!r) : []),
    [stage.view, routes],
  );

  const onMapStatus = useCallback(
    (report: MapStatusReport) =>
      dispatch({ type: 'mapStatus', ids: mapRoutes.map((route) => route.id), error: report.error !== null }),
    [mapRoutes],
  );

  const confirmDelete = async () => {
    if (!deleting) return;
    setDeleteBusy(true);
    try {
      await routeApi.remove(deleting.id);
      toastSuccess(`已删除「${deleting.name}」`);
      setDeleting(null);
      void load();
    } catch (failure) {
      toastError(failure);
    } finally {
      setDeleteBusy(false);
    }
  };

  const stageContent = () => {
    if (stage.view === null) {
      return (
        <AsyncState
          loading={false}
          error={null}
          empty
          emptyText={stage.merge ? '勾选路线即自动加入地图（可多选叠加）' : '点路线查看预览，或点「地图」查看完整轨迹'}
        />
      );
    }
    if (stage.view === 'preview') {
      const route = stage.selected !== null && stage.ticked.length === 0 ? byId(stage.selected) : undefined;
      return route ? <RoutePreview route={route} /> : null;
    }
    return mapRoutes.length > 0 ? <RouteMap routes={mapRoutes} onStatus={onMapStatus} /> : null;
  };

  const mergeLabel = stage.ticked.length > 0 ? `合并展示（${stage.ticked.length}）` : '合并展示';

  return (
    <div className="route-layout">
      <section className="card route-list">
        <div className="route-list__head">
          <div className="card-title">我的路线</div>
          <div className="route-list__buttons">
            <button
              type="button"
              className={stage.merge ? 'btn btn--sm primary' : 'btn btn--sm'}
              aria-pressed={stage.merge}
              title="勾选多条路线叠加展示，地图上按颜色区分"
              onClick={() => dispatch({ type: 'toggleMerge', existing: ids() })}
            >
              {mergeLabel}
            </button>
            <button type="button" className="btn btn--sm" onClick={() => setImporting(true)}>
              ＋导入
            </button>
          </div>
        </div>
        <AsyncState loading={loading} error={error} onRetry={() => void load()} empty={routes.length === 0} emptyText="还没有导入过路线">
          <ul className="route-list__items">
            {routes.map((route) => {
              const tick = () => dispatch({ type: 'tick', id: route.id });
              return (
                <RouteItem
                  key={route.id}
                  route={route}
                  stage={stage}
                  onTick={tick}
                  onBody={stage.merge ? tick : () => dispatch({ type: 'select', id: route.id })}
                  onMap={stage.merge ? tick : () => dispatch({ type: 'showMap', id: route.id })}
                  onEdit={() => setEditing(route)}
                  onDelete={() => setDeleting(route)}
                />
              );
            })}
          </ul>
        </AsyncState>
      </section>
      <section className="route-stage">{stageContent()}</section>
      <ImportRouteModal
        open={importing}
        onClose={() => setImporting(false)}
        onImported={(route) => {
          setImporting(false);
          toastSuccess(`已导入「${route.name}」（${route.polyline.length} 个轨迹点）`);
          dispatch({ type: 'imported', id: route.id });
          void load();
        }}
      />
      {editing && (
        <EditRouteModal
          route={editing}
          onClose={() => setEditing(null)}
          onSaved={(saved) => {
            setEditing(null);
            toastSuccess(`已保存「${saved.name}」`);
            void load();
          }}
        />
      )}
      <ConfirmModal
        open={deleting !== null}
        danger
        title="删除路线"
        content={deleting ? `删除「${deleting.name}」？轨迹数据将一并删除，可重新导入恢复。` : undefined}
        confirmText="删除"
        busy={deleteBusy}
        onConfirm={() => void confirmDelete()}
        onClose={() => setDeleting(null)}
      />
    </div>
  );
}
