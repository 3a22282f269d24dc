import type { RecordId } from '../../core/api';

/*
 * What the routes page shows beside its list: nothing, the preview of the
 * selected route, or a map of one or more routes; with merge mode, which
 * routes are ticked onto the map. Each map route carries a drawing status.
 */

export type MapStatus = 'idle' | 'loading' | 'done' | 'error';

/** null = nothing, 'preview' = the selected route's preview, a list = those routes on the map. */
export type StageView = null | 'preview' | RecordId[];

export interface StageState {
  view: StageView;
  statuses: Record<string, MapStatus>;
  merge: boolean;
  selected: RecordId | null;
  /** In the order they were ticked. */
  ticked: RecordId[];
  lastTouched: RecordId | null;
}

export type StageAction =
  /** A click on an item's body, merge mode off. */
  | { type: 'select'; id: RecordId }
  /** "地图" on an item, merge mode off. */
  | { type: 'showMap'; id: RecordId }
  /** Merge mode: the check box, the item's body or its "地图" button. */
  | { type: 'tick'; id: RecordId }
  | { type: 'mapStatus'; ids: RecordId[]; error: boolean }
  | { type: 'toggleMerge'; existing: RecordId[] }
  /** A list load answered with these route ids. */
  | { type: 'loaded'; existing: RecordId[] }
  | { type: 'imported'; id: RecordId };

export const INITIAL_STAGE: StageState = {
  view: null,
  statuses: {},
  merge: false,
  selected: null,
  ticked: [],
  lastTouched: null,
};

const key = (id: RecordId) => String(id);

export const mapStatusOf = (state: StageState, id: RecordId): MapStatus => state.statuses[key(id)] ?? 'idle';

const withStatus = (state: StageState, ids: RecordId[], status: MapStatus) => ({
  ...state.statuses,
  ...Object.fromEntries(ids.map((id) => [key(id), status])),
});

function tick(state: StageState, id: RecordId): StageState {
  const ticking = !state.ticked.includes(id);
  const ticked = ticking ? [...state.ticked, id] : state.ticked.filter((t) => t !== id);
  return {
    ...state,
    selected: null,
    lastTouched: id,
    ticked,
    view: ticked.length > 0 ? ticked : null,
    statuses: ticking ? withStatus(state, [id], 'loading') : state.statuses,
  };
}

/**
 * Only the map ends a "loading" status, so a route that leaves the map before
 * it has drawn goes back to idle instead of keeping its "地图" button disabled.
 */
function settleStatuses(state: StageState): StageState {
  const onMap = new Set(Array.isArray(state.view) ? state.view.map(key) : []);
  const stranded = Object.keys(state.statuses).filter((id) => state.statuses[id] === 'loading' && !onMap.has(id));
  if (stranded.length === 0) return state;
  const statuses = { ...state.statuses };
  for (const id of stranded) delete statuses[id];
  return { ...state, statuses };
}

export function stageReducer(state: StageState, action: StageAction): StageState {
  return settleStatuses(nextStage(state, action));
}

function nextStage(state: StageState, action: StageAction): StageState {
  switch (action.type) {
    case 'select':
      return state.selected === action.id
        ? { ...state, selected: null, view: null }
        : { ...state, selected: action.id, view: 'preview' };
    case 'showMap':
      return { ...state, view: [action.id], statuses: withStatus(state, [action.id], 'loading') };
    case 'tick':
      return tick(state, action.id);
    case 'mapStatus':
      return { ...state, statuses: withStatus(state, action.ids, action.error ? 'error' : 'done') };
    case 'toggleMerge': {
      if (!state.merge) return { ...state, merge: true };
      const back = state.lastTouched !== null && action.existing.includes(state.lastTouched) ? state.lastTouched : null;
      return { ...state, merge: false, ticked: [], selected: back, view: back === null ? null : 'preview' };
    }
    case 'loaded': {
      const exists = (id: RecordId) => action.existing.includes(id);
      const ticked = state.ticked.filter(exists);
      let view = state.view;
      if (Array.isArray(view)) {
        const kept = view.filter(exists);
        view = kept.length === view.length ? view : kept.length > 0 ? kept : null;
      }
      return {
        ...state,
        selected: state.selected !== null && exists(state.selected) ? state.selected : null,
        ticked: ticked.length === state.ticked.length ? state.ticked : ticked,
        view,
      };
    }
    case 'imported':
      return { ...state, selected: action.id, view: 'preview' };
  }
}
