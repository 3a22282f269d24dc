import {
  Background,
  BackgroundVariant,
  ConnectionMode,
  ControlButton,
  Controls,
  NodeChangeset,
  Panel,
  ReactFlow,
  type Connection,
  type Edge,
  type FinalConnectionState,
  type OnConnectStartParams,
  type ReactFlowInstance,
  useViewportStore,
} from '@xyflow/react';
import '@xyflow/react/dist/style.css';
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
} from 'react';
import { PHONE_QUERY, focusWhenDrawn, toastError, toastSuccess, useMediaQuery, useSteadyCallback } from '../core/ui';
import { ConnectionLine, EdgeMarkers, FlowEdge, type EdgeEmphasis } from './FlowEdge';
import {
  AFTER_LONG_PRESS_MS,
  LONG_PRESS_MS,
  RULE_SAME_NODE,
  SWALLOW_LIFT_MS,
  canvasMenuPlace,
  cardCenter,
  defaultSourceHandle,
  defaultTargetHandle,
  dropSide,
  edgePopoverPlace,
  edgeSides,
  movedTooFar,
  tabNeighbour,
  type HandleId,
} from './gestures';
import type { GraphEdge, GraphNode } from './graph';
import { revealViewport, type Direction, type Point } from './layout';
import { fineDetailShows } from './fineDetail';
import { cardsComingIntoView, createAdmission, fitAllViewport, hiddenCopies, hideWaiting, shownRect } from './fitAdmission';
import { MAP_FLOW_ID } from './handleMarkup';
import { CARD_TYPES, DirectionContext } from './MapCards';
import { CARDS_PER_FRAME, createMountSlices } from './mountSlices';
import { StepSpinner } from './StepSpinner';
import { useGoalLayout, type CanvasNode } from './useGoalLayout';
import './goalmap.css';

/** An edge as the page hands it to the canvas. */
export type MapEdge = GraphEdge & { type: 'flow'; className?: string; label?: string };

export type MenuNodeKind = 'goal' | 'plan';

export interface GoalMapCanvasProps {
  nodes: GraphNode[];
  edges: MapEdge[];
  focusId: string | null;
  onNodeClick: (id: string | null) => void;
  connectValidate: (source: string, target: string) => string | null;
  onConnect: (source: string, target: string) => void;
  preserveToken?: number;
  onEdgeDelete: (edge: MapEdge) => Promise<void>;
  onNodeMenu: (id: string, kind: MenuNodeKind, point: Point) => void;
  onCanvasMove: () => void;
  onCreateGoal: () => void;
  hideDone?: boolean;
}

interface LastConnection {
  from: string;
  to: string;
  sourceHandle: HandleId;
  targetHandle: HandleId;
}

interface LongPress {
  point: Point;
  timer: number;
}

const EDGE_TYPES = { flow: memo(FlowEdge) };

/**
 * A map of up to this many cards draws every card. A larger one draws only the cards
 * and edges in view (the nodes' frames tell React Flow where the others stand): mounting
 * some 300 cards at once held the page for half a second. Tab still reaches every card
 * (see the canvas's key handler).
 */
const DRAW_EVERY_CARD_UP_TO = 60;
const MIN_ZOOM = 0.15;
const MAX_ZOOM = 2;
const NONE_WAITING: ReadonlySet<string> = new Set();
const PRO_OPTIONS = { hideAttribution: true };
const MENU_KINDS = new Set(['goal', 'plan']);
const asHandle = (id: string | null | undefined): HandleId | null =>
  id === 'l' || id === 'r' || id === 't' || id === 'b' ? id : null;

/**
 * The card under a point, from the elements there, topmost first: edges and their
 * labels may be lifted above the cards (a selected card's edges are), so the first
 * element that belongs to a card wins, whatever lies above it.
 */
export function cardIdAt(elements: readonly Element[]): string | null {
  for (const element of elements) {
    const card = element.closest('.react-flow__node');
    if (card) return card.getAttribute('data-id');
  }
  return null;
}

/** Tells the canvas, before the frame is drawn, whenever the zoom crosses where the cards' fine decorations show. */
function FineDetailWatch({ changed }: { changed: (shows: boolean) => void }) {
  const shows = useViewportStore((state) => fineDetailShows(state.transform[2]));
  useLayoutEffect(() => changed(shows), [shows, changed]);
  return null;
}

/** The goal map: cards, edges, connect and delete gestures, card and canvas menus, and the layout. */
export function GoalMapCanvas({
  nodes: graphNodes,
  edges: graphEdges,
  focusId,
  onNodeClick,
  connectValidate,
  onConnect,
  preserveToken = 0,
  onEdgeDelete,
  onNodeMenu,
  onCanvasMove,
  onCreateGoal,
  hideDone = false,
}: GoalMapCanvasProps) {
  const narrow = useMediaQuery(PHONE_QUERY);
  const direction: Direction = narrow ? 'v' : 'h';
  const canvas = useRef<HTMLDivElement>(null);
  const [instance, setInstance] = useState<ReactFlowInstance<CanvasNode, Edge> | null>(null);
  const [connecting, setConnecting] = useState<string | null>(null);
  const [popover, setPopover] = useState<{ edge: MapEdge; x: number; y: number } | null>(null);
  const [canvasMenu, setCanvasMenu] = useState<{ x: number; y: number } | null>(null);
  const [fineDetail, setFineDetail] = useState(true);
  const lastConnection = useRef<LastConnection | null>(null);
  const connectFrom = useRef<{ nodeId: string; handleId: HandleId | null } | null>(null);
  const longPress = useRef<LongPress | null>(null);
  const longPressFiredAt = useRef(0);
  const suppressSelection = useRef(false);
  const suppressTimer = useRef(0);

  // The fit keeps the legend's strip clear, so no card starts under the legend.
  // On narrow screens the controls' column at the left is kept clear too.
  const size = useCallback(() => {
    const rect = canvas.current?.getBoundingClientRect();
    const legend = canvas.current?.querySelector('.gmf-legend')?.getBoundingClientRect();
    const controls = canvas.current?.querySelector('.react-flow__controls')?.getBoundingClientRect();
    return {
      width: rect?.width ?? 0,
      height: rect?.height ?? 0,
      top: rect && legend ? legend.bottom - rect.top : 0,
      left: rect && controls ? controls.right - rect.left : 0,
    };
  }, []);
  const layout = useGoalLayout({
    nodes: graphNodes,
    edges: graphEdges,
    hideDone,
    direction,
    preserveToken,
    target: {
      setViewport: instance ? (viewport) => instance.setViewport(viewport) : null,
      size,
      reveal: (bounds) => {
        const { width, height, top } = size();
        const moved = instance && width && height ? revealViewport(instance.getViewport(), bounds, width, height, top) : null;
        if (moved) void instance?.setViewport(moved);
      },
    },
  });
  const { nodes, setNodes } = layout;

  // "Fit View" on a large map brings hundreds of cards into view at once. Those wait hidden
  // and come a slice per frame (React Flow draws neither them nor their edges meanwhile);
  // the view moves only once they are hidden, so no task mounts them all. A small map has
  // every card drawn already.
  const drawsOnlyVisible = nodes.length > DRAW_EVERY_CARD_UP_TO;
  const [waiting, setWaiting] = useState(NONE_WAITING);
  const [admission] = useState(() => {
    const nextFrame = (run: () => void) => void requestAnimationFrame(run);
    return createAdmission(createMountSlices(CARDS_PER_FRAME, nextFrame), nextFrame, setWaiting);
  });
  useEffect(() => () => admission.stop(), [admission]);
  const [fitAsked, setFitAsked] = useState(0);
  const fitView = () => {
    const { width, height } = size();
    if (!instance) return;
    if (drawsOnlyVisible && width && height) {
      const before = shownRect(instance.getViewport(), width, height);
      const after = shownRect(fitAllViewport(nodes, width, height, MIN_ZOOM, MAX_ZOOM), width, height);
      admission.hide(cardsComingIntoView(nodes, before, after));
    }
    setFitAsked((asked) => asked + 1);
  };
  useEffect(() => {
    if (fitAsked) void instance?.fitView({ includeHiddenNodes: true });
  }, [fitAsked, instance]);

  const closeOverlays = () => {
    setPopover(null);
    setCanvasMenu(null);
  };

  // Edge sides, emphasis and the highlighted card's edges.
  const highlighted = focusId ?? connecting;
  // An edge whose sides and emphasis stay the same keeps its object, so moving or
  // selecting one card re-draws only the edges that change, not every edge.
  const drawnEdges = useRef(new Map<string, { from: MapEdge; drawn: Edge }>());
  const shownEdges = useMemo(() => {
    const byId = new Map(nodes.map((node) => [node.id, node]));
    const previous = drawnEdges.current;
    const next = new Map<string, { from: MapEdge; drawn: Edge }>();
    const result = layout.edges.map((edge): Edge => {
      const source = byId.get(edge.source);
      const target = byId.get(edge.target);
      const last = lastConnection.current;
      let handles: { sourceHandle?: string; targetHandle?: string } = {};
      if (last && last.from === edge.source && last.to === edge.target) {
        handles = { sourceHandle: last.sourceHandle, targetHandle: last.targetHandle };
      } else if (source && target) {
        handles = edgeSides(source, target, direction);
      }
      const emphasis: EdgeEmphasis = highlighted
        ? edge.source === highlighted || edge.target === highlighted
          ? 'hot'
          : 'dim'
        : undefined;
      const kept = previous.get(edge.id);
      const same =
        kept &&
        kept.from === edge &&
        kept.drawn.sourceHandle === handles.sourceHandle &&
        kept.drawn.targetHandle === handles.targetHandle &&
        kept.drawn.data?.emphasis === emphasis;
      const drawn = same ? kept.drawn : { ...edge, ...handles, data: { ...edge.data, emphasis } };
      next.set(edge.id, { from: edge, drawn });
      return drawn;
    });
    drawnEdges.current = next;
    return result;
  }, [nodes, layout.edges, direction, highlighted]);
  const [hidden] = useState(hiddenCopies);
  const drawn = useMemo(() => hideWaiting(nodes, shownEdges, waiting, hidden), [nodes, shownEdges, waiting, hidden]);

  const isValidConnection = useCallback(
    (connection: Connection | Edge) =>
      !!connection.source && !!connection.target && connection.source !== connection.target &&
      !connectValidate(connection.source, connection.target),
    [connectValidate],
  );

  const connect = (from: string, to: string, sourceHandle: HandleId, targetHandle: HandleId) => {
    lastConnection.current = { from, to, sourceHandle, targetHandle };
    onConnect(from, to);
  };

  const handleConnectStart = useSteadyCallback((_event: unknown, params: OnConnectStartParams) => {
    if (!params.nodeId) return;
    setConnecting(params.nodeId);
    connectFrom.current = { nodeId: params.nodeId, handleId: asHandle(params.handleId) };
    lastConnection.current = null;
  });

  const handleConnect = useSteadyCallback((connection: Connection) => {
    const message = connectValidate(connection.source, connection.target);
    if (message || connection.source === connection.target) {
      toastError(new Error(message ?? RULE_SAME_NODE));
      return;
    }
    connect(
      connection.source,
      connection.target,
      asHandle(connection.sourceHandle) ?? defaultSourceHandle(direction),
      asHandle(connection.targetHandle) ?? defaultTargetHandle(direction),
    );
  });

  const handleConnectEnd = useSteadyCallback((event: MouseEvent | TouchEvent, state: FinalConnectionState) => {
    const start = connectFrom.current;
    setConnecting(null);
    connectFrom.current = null;
    if (state.isValid || !start) return;
    const point = 'changedTouches' in event ? event.changedTouches[0] : event;
    if (!point) return;
    const targetId = cardIdAt(document.elementsFromPoint(point.clientX, point.clientY));
    if (!targetId || targetId === start.nodeId) return;
    const startCard = nodes.find((node) => node.id === start.nodeId);
    const targetCard = nodes.find((node) => node.id === targetId);
    if (!startCard || !targetCard) return;
    const message = connectValidate(start.nodeId, targetId);
    if (message) {
      toastError(new Error(message));
      return;
    }
    connect(start.nodeId, targetId, start.handleId ?? defaultSourceHandle(direction), dropSide(startCard, targetCard, direction));
  });

  const handleNodesChange = useSteadyCallback((changes: NodeChangeset<CanvasNode>) => {
    const applied = suppressSelection.current
      ? new NodeChangeset<CanvasNode>(changes.toArray().filter((change) => change.type !== 'select'))
      : changes;
    setNodes((current) => applied.applyTo(current));
  });

  const handleNodeClick = useSteadyCallback((_event: ReactMouseEvent, node: CanvasNode) => {
    if (Date.now() - longPressFiredAt.current < AFTER_LONG_PRESS_MS) return;
    closeOverlays();
    onNodeClick(node.id === focusId ? null : node.id);
  });

  const handleNodeContextMenu = useSteadyCallback((event: ReactMouseEvent, node: CanvasNode) => {
    if (!MENU_KINDS.has(node.type)) return;
    event.preventDefault();
    closeOverlays();
    onNodeMenu(node.id, node.type as MenuNodeKind, { x: event.clientX, y: event.clientY });
  });

  const handlePaneClick = useSteadyCallback(() => {
    closeOverlays();
    onNodeClick(null);
  });

  // A move the user started (pan or zoom; the view's own moves come without an event).
  const handleMoveStart = useSteadyCallback((event: MouseEvent | TouchEvent | null) => {
    if (!event) return;
    setCanvasMenu(null);
    onCanvasMove();
  });

  const canvasPoint = (event: { clientX: number; clientY: number }) => {
    const rect = canvas.current?.getBoundingClientRect();
    return { x: event.clientX - (rect?.left ?? 0), y: event.clientY - (rect?.top ?? 0), rect };
  };

  const openEdgePopover = useSteadyCallback((event: ReactMouseEvent, edge: Edge) => {
    event.preventDefault();
    setCanvasMenu(null);
    const { x, y, rect } = canvasPoint(event);
    const place = edgePopoverPlace(x, y, rect?.width ?? 0);
    const original = layout.edges.find((item) => item.id === edge.id);
    if (original) setPopover({ edge: original, x: place.left, y: place.top });
  });

  const deleteEdge = (edge: MapEdge) => {
    setPopover(null);
    onEdgeDelete(edge).then(
      () => toastSuccess('连线已删除'),
      (error) => toastError(error),
    );
  };

  const openCanvasMenu = useSteadyCallback((event: ReactMouseEvent | MouseEvent) => {
    event.preventDefault();
    setPopover(null);
    onCanvasMove();
    const { x, y, rect } = canvasPoint(event);
    const place = canvasMenuPlace(x, y, rect?.width ?? 0, rect?.height ?? 0);
    setCanvasMenu({ x: place.left, y: place.top });
  });

  // Escape anywhere: the popover, else the canvas menu, else the focus.
  const escapeState = useRef({ popover, canvasMenu, onNodeClick });
  escapeState.current = { popover, canvasMenu, onNodeClick };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const current = escapeState.current;
      if (current.popover) setPopover(null);
      else if (current.canvasMenu) setCanvasMenu(null);
      else current.onNodeClick(null);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // Long-press on a goal or plan card opens its menu on touch screens.
  const menuCallback = useRef(onNodeMenu);
  menuCallback.current = onNodeMenu;
  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    const drop = () => {
      if (longPress.current) window.clearTimeout(longPress.current.timer);
      longPress.current = null;
    };
    const start = (event: TouchEvent) => {
      drop();
      suppressSelection.current = false;
      window.clearTimeout(suppressTimer.current);
      longPressFiredAt.current = 0;
      if (event.touches.length !== 1) return;
      const card = (event.target as Element | null)?.closest?.('.react-flow__node');
      const id = card?.getAttribute('data-id');
      const kind = card && (card.classList.contains('react-flow__node-goal') ? 'goal' : card.classList.contains('react-flow__node-plan') ? 'plan' : null);
      if (!id || !kind) return;
      const point = { x: event.touches[0].clientX, y: event.touches[0].clientY };
      const timer = window.setTimeout(() => {
        longPress.current = null;
        longPressFiredAt.current = Date.now();
        suppressSelection.current = true;
        suppressTimer.current = window.setTimeout(() => (suppressSelection.current = false), AFTER_LONG_PRESS_MS);
        setPopover(null);
        menuCallback.current(id, kind, point);
      }, LONG_PRESS_MS);
      longPress.current = { point, timer };
    };
    const move = (event: TouchEvent) => {
      const pending = longPress.current;
      if (!pending) return;
      const touch = event.touches[0];
      if (event.touches.length !== 1 || (touch && movedTooFar(pending.point, { x: touch.clientX, y: touch.clientY }))) drop();
    };
    const end = (event: TouchEvent) => {
      drop();
      if (longPressFiredAt.current && Date.now() - longPressFiredAt.current < SWALLOW_LIFT_MS) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    element.addEventListener('touchstart', start, { capture: true, passive: true });
    element.addEventListener('touchmove', move, { capture: true, passive: true });
    element.addEventListener('touchend', end, { capture: true, passive: false });
    element.addEventListener('touchcancel', end, { capture: true, passive: false });
    return () => {
      drop();
      window.clearTimeout(suppressTimer.current);
      element.removeEventListener('touchstart', start, { capture: true });
      element.removeEventListener('touchmove', move, { capture: true });
      element.removeEventListener('touchend', end, { capture: true });
      element.removeEventListener('touchcancel', end, { capture: true });
    };
  }, []);

  // A large map draws only the cards in view, so the browser's Tab would reach only those.
  // Tab and Shift+Tab on a card go to the next card of the map's order instead, bringing
  // it into view first when it is not drawn; past either end focus leaves the map as usual.
  const focusRun = useRef(0);
  useEffect(() => () => void (focusRun.current += 1), []);
  const handleKeyDownCapture = (event: ReactKeyboardEvent) => {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey || !instance) return;
    const card = event.target instanceof HTMLElement && event.target.classList.contains('react-flow__node') ? event.target : null;
    const next = card && tabNeighbour(nodes, card.dataset.id ?? '', event.shiftKey ? -1 : 1);
    if (!next) return;
    event.preventDefault();
    const run = ++focusRun.current;
    const drawn = () => canvas.current?.querySelector<HTMLElement>(`.react-flow__node[data-id="${CSS.escape(next)}"]`);
    const node = nodes.find((item) => item.id === next);
    if (!drawn() && node) {
      const center = cardCenter(node);
      void instance.setCenter(center.x, center.y, { zoom: instance.getZoom() });
    }
    // A drawn card out of view is brought into view by React Flow when it takes focus.
    focusWhenDrawn(drawn, () => run === focusRun.current);
  };

  const stop = (event: ReactMouseEvent) => event.stopPropagation();
  const keepMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
  };

  return (
    <DirectionContext.Provider value={direction}>
      <div
        ref={canvas}
        className={['gmf-canvas', connecting ? 'gmf-connecting' : '', fineDetail ? '' : 'gmf-canvas--far'].filter(Boolean).join(' ')}
        onKeyDownCapture={handleKeyDownCapture}
      >
        <EdgeMarkers />
        <ReactFlow<CanvasNode, Edge>
          id={MAP_FLOW_ID}
          nodes={drawn.nodes}
          edges={drawn.edges}
          nodeTypes={CARD_TYPES}
          edgeTypes={EDGE_TYPES}
          connectionLineComponent={ConnectionLine}
          connectionMode={ConnectionMode.Loose}
          nodesConnectable
          nodesDraggable
          elementsSelectable
          minZoom={MIN_ZOOM}
          maxZoom={MAX_ZOOM}
          onlyRenderVisibleElements={drawsOnlyVisible}
          proOptions={PRO_OPTIONS}
          deleteKeyCode={null}
          onInit={setInstance}
          onNodesChange={handleNodesChange}
          isValidConnection={isValidConnection}
          onConnectStart={handleConnectStart}
          onConnect={handleConnect}
          onConnectEnd={handleConnectEnd}
          onNodeClick={handleNodeClick}
          onNodeContextMenu={handleNodeContextMenu}
          onEdgeClick={openEdgePopover}
          onEdgeContextMenu={openEdgePopover}
          onPaneClick={handlePaneClick}
          onPaneContextMenu={openCanvasMenu}
          onMoveStart={handleMoveStart}
        >
          <FineDetailWatch changed={setFineDetail} />
          <Background variant={BackgroundVariant.Dots} gap={24} size={1.5} color="var(--c-border)" />
          {/* The relayout button stands in the controls' own column, below "fit view", so none covers another. */}
          <Controls showInteractive={false} showFitView={false}>
            <ControlButton className="react-flow__controls-fitview" title="Fit View" aria-label="Fit View" onClick={fitView}>
              <svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 30" aria-hidden="true" focusable="false">
                <path d="M3.692 4.63c0-.53.4-.938.939-.938h5.215V0H4.708C2.13 0 0 2.054 0 4.63v5.216h3.692V4.631zM27.354 0h-5.2v3.692h5.17c.53 0 .984.4.984.939v5.215H32V4.631A4.624 4.624 0 0027.354 0zm.954 24.83c0 .532-.4.94-.939.94h-5.215v3.768h5.215c2.577 0 4.631-2.13 4.631-4.707v-5.139h-3.692v5.139zm-23.677.94c-.531 0-.939-.4-.939-.94v-5.138H0v5.139c0 2.577 2.13 4.707 4.708 4.707h5.138V25.77H4.631z" />
              </svg>
            </ControlButton>
            <ControlButton className="gmf-relayout" title="重新自动排列所有卡片" aria-label="自动布局" onClick={layout.relayout}>
              <svg width="16" height="16" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
                <rect x="3" y="3" width="7" height="6" rx="1.5" fill="none" stroke="currentColor" strokeWidth="1.8" />
                <rect x="14" y="3" width="7" height="6" rx="1.5" fill="none" stroke="currentColor" strokeWidth="1.8" />
                <rect x="8.5" y="15" width="7" height="6" rx="1.5" fill="none" stroke="currentColor" strokeWidth="1.8" />
                <path d="M6.5 9v3h11V9M12 12v3" fill="none" stroke="currentColor" strokeWidth="1.8" />
              </svg>
            </ControlButton>
          </Controls>
          {layout.failure && (
            <Panel position="top-left" className="gmf-notice" role="alert">
              <span>{layout.failure}</span>
              <button type="button" className="btn sm" onClick={layout.relayout}>
                重试
              </button>
            </Panel>
          )}
          <Panel position="top-right" className="gmf-legend">
            <span className="gmf-legend__item">
              <svg width="22" height="6" aria-hidden="true">
                <line x1="0" y1="3" x2="22" y2="3" className="gmf-legend__exec" />
              </svg>
              执行喂养
            </span>
            <span className="gmf-legend__item">
              <svg width="22" height="6" aria-hidden="true">
                <line x1="0" y1="3" x2="22" y2="3" className="gmf-legend__sub" />
              </svg>
              目标拆解
            </span>
          </Panel>
        </ReactFlow>
        {!layout.ready && (
          <div className="gmf-overlay" aria-live="polite">
            <StepSpinner />
            <span>{graphNodes.length === 0 ? '正在加载目标…' : '布局计算中…'}</span>
          </div>
        )}
        {popover && (
          <div
            className="gmf-popover"
            role="dialog"
            aria-label="删除连线"
            style={{ left: popover.x, top: popover.y }}
            onClick={stop}
            onContextMenu={keepMenu}
          >
            <span>删除这条连线？</span>
            <div className="gmf-popover__actions">
              <button type="button" className="btn danger sm" onClick={() => deleteEdge(popover.edge)}>
                删除
              </button>
              <button type="button" className="btn sm" onClick={() => setPopover(null)}>
                取消
              </button>
            </div>
          </div>
        )}
        {canvasMenu && (
          <div
            className="gmf-canvas-menu"
            role="menu"
            aria-label="画布操作"
            style={{ left: canvasMenu.x, top: canvasMenu.y }}
            onClick={stop}
            onContextMenu={keepMenu}
          >
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setCanvasMenu(null);
                onCreateGoal();
              }}
            >
              新建目标
            </button>
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setCanvasMenu(null);
                layout.relayout();
              }}
            >
              自动排列
            </button>
          </div>
        )}
      </div>
    </DirectionContext.Provider>
  );
}
