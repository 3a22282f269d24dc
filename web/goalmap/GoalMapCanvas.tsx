import {
  Background,
  BackgroundVariant,
  ConnectionMode,
  ControlButton,
  Controls,
  NodeChangeset,
  Panel,
  ReactFlow,
  type Edge,
  type ReactFlowInstance,
  useViewportStore,
} from '@xyflow/react';
import '@xyflow/react/dist/style.css';
import { memo, useCallback, useLayoutEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { PHONE_QUERY, useMediaQuery, useSteadyCallback } from '../core/ui';
import { CanvasMenu, EdgePopover } from './CanvasMenus';
import { MAP_ARIA_LABELS } from './cardText';
import { ConnectionLine, EdgeMarkers, FlowEdge } from './FlowEdge';
import type { GraphNode, MapEdge } from './graph';
import type { Direction, Point } from './layout';
import { fineDetailShows } from './fineDetail';
import { MAP_FLOW_ID } from './handleMarkup';
import { CARD_TYPES, DirectionContext } from './MapCards';
import type { MenuNodeKind } from './nodeMenu';
import { StepSpinner } from './StepSpinner';
import { useCanvasMenus } from './useCanvasMenus';
import { useConnectGestures } from './useConnectGestures';
import { MAX_ZOOM, MIN_ZOOM, useFitAdmission } from './useFitAdmission';
import { useGoalLayout, type CanvasNode } from './useGoalLayout';
import { useLongPressMenu } from './useLongPressMenu';
import { useShownEdges } from './useShownEdges';
import { useTabOrder } from './useTabOrder';
import { revealViewport } from './viewportFit';
import './goalmap.css';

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

const EDGE_TYPES = { flow: memo(FlowEdge) };
const PRO_OPTIONS = { hideAttribution: true };
const MENU_KINDS = new Set(['goal', 'plan']);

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
  const [fineDetail, setFineDetail] = useState(true);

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

  const gestures = useConnectGestures({ nodes, direction, connectValidate, onConnect });
  const menus = useCanvasMenus({ canvas, edges: layout.edges, onEdgeDelete, onCanvasMove, onNodeClick });
  const longPress = useLongPressMenu(canvas, (id, kind, point) => {
    menus.closePopover();
    onNodeMenu(id, kind, point);
  });
  const shownEdges = useShownEdges(nodes, layout.edges, direction, focusId ?? gestures.connecting, gestures.lastConnection);
  const fit = useFitAdmission(instance, nodes, shownEdges, size);
  const handleKeyDownCapture = useTabOrder(canvas, instance, nodes);

  const handleNodesChange = useSteadyCallback((changes: NodeChangeset<CanvasNode>) => {
    const applied = longPress.keepsSelection()
      ? new NodeChangeset<CanvasNode>(changes.toArray().filter((change) => change.type !== 'select'))
      : changes;
    setNodes((current) => applied.applyTo(current));
  });

  const handleNodeClick = useSteadyCallback((_event: ReactMouseEvent, node: CanvasNode) => {
    if (longPress.firedJustNow()) return;
    menus.closeOverlays();
    onNodeClick(node.id === focusId ? null : node.id);
  });

  const handleNodeContextMenu = useSteadyCallback((event: ReactMouseEvent, node: CanvasNode) => {
    if (!MENU_KINDS.has(node.type)) return;
    event.preventDefault();
    menus.closeOverlays();
    onNodeMenu(node.id, node.type as MenuNodeKind, { x: event.clientX, y: event.clientY });
  });

  const handlePaneClick = useSteadyCallback(() => {
    menus.closeOverlays();
    onNodeClick(null);
  });

  // A move the user started (pan or zoom; the view's own moves come without an event).
  const handleMoveStart = useSteadyCallback((event: MouseEvent | TouchEvent | null) => {
    if (!event) return;
    menus.closeCanvasMenu();
    onCanvasMove();
  });

  return (
    <DirectionContext.Provider value={direction}>
      <div
        ref={canvas}
        className={['gmf-canvas', gestures.connecting ? 'gmf-connecting' : '', fineDetail ? '' : 'gmf-canvas--far'].filter(Boolean).join(' ')}
        onKeyDownCapture={handleKeyDownCapture}
      >
        <EdgeMarkers />
        <ReactFlow<CanvasNode, Edge>
          id={MAP_FLOW_ID}
          nodes={fit.drawn.nodes}
          edges={fit.drawn.edges}
          nodeTypes={CARD_TYPES}
          edgeTypes={EDGE_TYPES}
          connectionLineComponent={ConnectionLine}
          connectionMode={ConnectionMode.Loose}
          nodesConnectable
          nodesDraggable
          elementsSelectable
          minZoom={MIN_ZOOM}
          maxZoom={MAX_ZOOM}
          onlyRenderVisibleElements={fit.drawsOnlyVisible}
          proOptions={PRO_OPTIONS}
          deleteKeyCode={null}
          edgesFocusable={false}
          ariaLabelConfig={MAP_ARIA_LABELS}
          onInit={setInstance}
          onNodesChange={handleNodesChange}
          isValidConnection={gestures.isValidConnection}
          onConnectStart={gestures.onConnectStart}
          onConnect={gestures.onConnect}
          onConnectEnd={gestures.onConnectEnd}
          onNodeClick={handleNodeClick}
          onNodeContextMenu={handleNodeContextMenu}
          onEdgeClick={menus.openEdgePopover}
          onEdgeContextMenu={menus.openEdgePopover}
          onPaneClick={handlePaneClick}
          onPaneContextMenu={menus.openCanvasMenu}
          onMoveStart={handleMoveStart}
        >
          <FineDetailWatch changed={setFineDetail} />
          <Background variant={BackgroundVariant.Dots} gap={24} size={1.5} color="var(--c-border)" />
          {/* The relayout button stands in the controls' own column, below "fit view", so none covers another. */}
          <Controls showInteractive={false} showFitView={false}>
            <ControlButton className="react-flow__controls-fitview" title="适应视图" aria-label="适应视图" onClick={fit.fitView}>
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
        {menus.popover && <EdgePopover popover={menus.popover} onDelete={menus.deleteEdge} onClose={menus.closePopover} />}
        {menus.canvasMenu && (
          <CanvasMenu at={menus.canvasMenu} onClose={menus.closeCanvasMenu} onCreateGoal={onCreateGoal} onRelayout={layout.relayout} />
        )}
      </div>
    </DirectionContext.Provider>
  );
}
