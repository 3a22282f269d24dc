import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { useLoadSequence } from '../core/ui';
import { cardFrame, type CardFrame } from './cardFrame';
import { layeredEngine, type LayeredEngine } from './elkEngine';
import type { GraphEdge, GraphNode } from './graph';
import { layeredRequest, positionsFromElk, withLoosePlans } from './elkRequest';
import {
  applyPositions,
  hasDonePlan,
  hideDoneFilter,
  cardBoxes,
  layoutBounds,
  positionsOf,
  type Bounds,
  type Direction,
  type MapRect,
  type PositionMap,
} from './layout';
import { graphSignature, layoutCache, layoutCacheKey } from './layoutCache';
import { edgeKey, placeIncrementally } from './placement';
import { blocksPerRow, stackInput, stackLayout } from './stackLayout';
import { fitViewport, type Viewport } from './viewportFit';
import { nextLayoutStep, type LayoutMemory } from './layoutDecision';

/** A card as the canvas holds it: the graph node, its frame in the current direction and React Flow's own flags. */
export type CanvasNode = GraphNode & Partial<CardFrame> & { selected?: boolean; dragging?: boolean };

interface LayoutState extends LayoutMemory {
  /** The last full layout's bounds and cards' boxes, which the fit shows. */
  bounds: { bounds: Bounds; cards: MapRect[]; direction: Direction } | null;
  fitted: boolean;
  /** The newest graph of the shape whose layered answer is awaited. */
  awaitedGraph: { nodes: GraphNode[]; edges: GraphEdge[] } | null;
  /** Whether the newest layout run is still the newest and the canvas still there. */
  isCurrent: () => boolean;
  token: number;
  seenDirection: Direction;
  seenHideDone: boolean;
}

export interface LayoutTarget {
  /** The React Flow instance's viewport setter, once it exists. */
  setViewport: ((viewport: Viewport) => unknown) | null;
  /** The canvas element's size in CSS pixels (0 when not measured), and the strip at its top kept clear. */
  size: () => { width: number; height: number; top?: number; left?: number };
  /** Brings a part of the map into view (cards just placed or moved). */
  reveal?: (bounds: Bounds) => void;
}

interface GoalLayoutInput {
  nodes: GraphNode[];
  edges: GraphEdge[];
  hideDone: boolean;
  direction: Direction;
  preserveToken: number;
  target: LayoutTarget;
  engine?: LayeredEngine;
}

export interface GoalLayout<E extends GraphEdge> {
  nodes: CanvasNode[];
  setNodes: Dispatch<SetStateAction<CanvasNode[]>>;
  edges: E[];
  ready: boolean;
  /** What went wrong with the last layout, said to the user; null when it went well. */
  failure: string | null;
  relayout: () => void;
}

/** Said when the layered layout could not be computed; the cards then stand in columns, apart. */
export const LAYOUT_FAILED = '自动布局失败，卡片暂按列排开';

const FIT_RETRIES = 21;
const FIT_RETRY_MS = 16;

/** A layout's positions on the new nodes with their frames, keeping each shown card's selection. */
function placedNodes(
  nodes: readonly GraphNode[],
  positions: ReadonlyMap<string, { x: number; y: number }>,
  shown: readonly CanvasNode[],
  direction: Direction,
) {
  const selected = new Set(shown.filter((node) => node.selected).map((node) => node.id));
  return applyPositions(nodes, positions).map(
    (node): CanvasNode => ({ ...node, ...cardFrame(node.type, direction), ...(selected.has(node.id) ? { selected: true } : {}) }),
  );
}

/** The nodes of a graph that a map already showing cards did not show; none for a first map. */
function newcomers(nodes: readonly GraphNode[], shown: readonly CanvasNode[]): GraphNode[] {
  if (shown.length === 0) return [];
  const known = new Set(shown.map((node) => node.id));
  return nodes.filter((node) => !known.has(node.id));
}

/** Where the cards stand when the layered layout failed: in columns, apart, as on narrow screens. */
function fallbackPositions(graph: { nodes: readonly GraphNode[]; edges: readonly GraphEdge[] }): PositionMap {
  const { nodes, edges } = stackInput(graph.nodes, graph.edges);
  return stackLayout(nodes, edges);
}

/** Trees to a row of the stacked layout, from the canvas's width now; none for the layered one. */
const treesInRow = (direction: Direction, target: LayoutTarget) =>
  direction === 'v' ? blocksPerRow(target.size().width) : undefined;

/**
 * Positions of the goal map's cards: cached layouts, the layered layout in the
 * worker on wide screens, the stacked layout on narrow ones, incremental placement
 * after the user's own changes, and one viewport fit per trigger.
 */
export function useGoalLayout<E extends GraphEdge>(input: GoalLayoutInput & { edges: E[] }): GoalLayout<E> {
  const { hideDone, direction, preserveToken, target } = input;
  const engine = input.engine ?? layeredEngine;
  const [nodes, setNodes] = useState<CanvasNode[]>([]);
  const [edges, setEdges] = useState<E[]>([]);
  const [ready, setReady] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [fitRequest, setFitRequest] = useState(0);
  const shown = useRef(nodes);
  shown.current = nodes;
  const shownEdges = useRef(edges);
  shownEdges.current = edges;
  const targetRef = useRef(target);
  targetRef.current = target;
  const beginRun = useLoadSequence();
  const state = useRef<LayoutState>({
    shown: { signature: '', direction: null },
    incremental: false,
    awaiting: null,
    awaitedGraph: null,
    bounds: null,
    fitted: false,
    isCurrent: () => false,
    token: preserveToken,
    seenDirection: direction,
    seenHideDone: hideDone,
  });

  const filtered = useMemo(() => hideDoneFilter(input.nodes, input.edges, hideDone), [input.nodes, input.edges, hideDone]);

  // These run as layout effects, in this order, so that a graph found in the cache or
  // left unchanged is placed before the browser paints: no frame of stale cards or overlay.
  // The page raised its change counter: the next change of shape is placed incrementally.
  useLayoutEffect(() => {
    if (preserveToken !== state.current.token) {
      state.current.token = preserveToken;
      state.current.incremental = true;
    }
  }, [preserveToken]);

  useLayoutEffect(() => {
    const st = state.current;
    if (st.seenDirection === direction) return;
    st.seenDirection = direction;
    st.bounds = null;
    st.fitted = false;
    st.incremental = false;
    setReady(false);
  }, [direction]);

  useLayoutEffect(() => {
    const st = state.current;
    if (st.seenHideDone === hideDone) return;
    st.seenHideDone = hideDone;
    if (!hasDonePlan(input.nodes)) return;
    st.bounds = null;
    st.fitted = false;
    st.incremental = false;
    setReady(false);
  }, [hideDone, input.nodes]);

  useLayoutEffect(() => {
    const st = state.current;
    const { nodes: next, edges: nextEdges } = filtered;
    const signature = graphSignature(next, nextEdges);
    const inRow = treesInRow(direction, targetRef.current);
    const key = layoutCacheKey(direction, signature, inRow);
    const cached = layoutCache.get(key);
    const step = nextLayoutStep(st, { signature, direction, cardCount: next.length, cached: cached !== undefined });
    if (step === 'follow') {
      st.awaitedGraph = filtered;
      return;
    }
    const current = beginRun();
    st.isCurrent = current;
    st.awaiting = null;
    st.awaitedGraph = null;
    const show = (graph: { nodes: GraphNode[]; edges: GraphEdge[] }, positions: PositionMap) => {
      setNodes(placedNodes(graph.nodes, positions, shown.current, direction));
      setEdges(graph.edges as E[]);
      setReady(true);
      st.shown = { signature, direction };
    };
    const apply = (positions: PositionMap, graph: { nodes: GraphNode[]; edges: GraphEdge[] } = filtered) => {
      const before = shown.current;
      show(graph, positions);
      const bounds = layoutBounds(graph.nodes, positions);
      st.bounds = bounds ? { bounds, cards: cardBoxes(graph.nodes, positions), direction } : null;
      setFitRequest((count) => count + 1);
      // The view stays where the user left it, but a card new to the map (a goal just
      // created, or one created elsewhere) may be laid out far outside it: on a phone the
      // stacked columns put it a screen or more below. Bring the newcomers into view.
      if (st.fitted) {
        const arrived = newcomers(graph.nodes, before);
        const where = arrived.length ? layoutBounds(arrived, positions) : null;
        if (where) targetRef.current.reveal?.(where);
      }
    };

    switch (step) {
      case 'clear':
        st.shown = { signature: '', direction: st.shown.direction };
        setNodes([]);
        setEdges([]);
        setReady(false);
        return;
      case 'keep':
        setNodes((current) => placedNodes(next, positionsOf(current), current, direction));
        setEdges(nextEdges);
        setReady(true);
        return;
      case 'incremental': {
        st.incremental = false;
        const known = new Set(shownEdges.current.map(edgeKey));
        const { positions, moved } = placeIncrementally(next, nextEdges, positionsOf(shown.current), direction, known);
        show(filtered, positions);
        const placedNow = new Set(moved);
        const bounds = layoutBounds(next.filter((node) => placedNow.has(node.id)), positions);
        if (bounds) targetRef.current.reveal?.(bounds);
        return;
      }
      case 'cached':
        apply(cached as PositionMap);
        return;
      case 'stacked': {
        const { nodes: stackNodes, edges: stackEdges } = stackInput(next, nextEdges);
        const positions = stackLayout(stackNodes, stackEdges, inRow);
        layoutCache.set(key, positions);
        apply(positions);
        return;
      }
      case 'worker':
        setReady(false);
        st.awaiting = { signature, direction };
        st.awaitedGraph = filtered;
        engine.layout(layeredRequest(next, nextEdges)).then(
          (answer) => {
            if (!current()) return;
            const graph = st.awaitedGraph ?? filtered;
            st.awaiting = null;
            st.awaitedGraph = null;
            const positions = withLoosePlans(positionsFromElk(answer), graph.nodes, graph.edges);
            layoutCache.set(key, positions);
            setFailure(null);
            apply(positions, graph);
          },
          () => {
            if (!current()) return;
            const graph = st.awaitedGraph ?? filtered;
            st.awaiting = null;
            st.awaitedGraph = null;
            setFailure(LAYOUT_FAILED);
            apply(fallbackPositions(graph), graph);
          },
        );
    }
  }, [filtered, direction, engine, beginRun]);

  const attemptFit = useCallback((): boolean => {
    const st = state.current;
    if (st.fitted) return true;
    const { setViewport, size } = targetRef.current;
    const { width, height, top, left } = size();
    if (!setViewport || !width || !height || !st.bounds || st.bounds.direction !== st.seenDirection) return false;
    setViewport(fitViewport(st.bounds.cards, st.bounds.bounds, width, height, st.bounds.direction, top, left));
    st.fitted = true;
    return true;
  }, []);

  useEffect(() => {
    if (!ready || state.current.fitted || attemptFit()) return;
    let tries = 0;
    let timer = window.setTimeout(function retry() {
      tries += 1;
      if (attemptFit() || tries >= FIT_RETRIES) return;
      timer = window.setTimeout(retry, FIT_RETRY_MS);
    }, 0);
    return () => window.clearTimeout(timer);
  }, [ready, fitRequest, attemptFit]);

  const relayout = useCallback(() => {
    const startNodes = shown.current;
    if (!startNodes.length) return;
    const st = state.current;
    const layoutDirection = st.seenDirection;
    const asked = { isCurrent: st.isCurrent, signature: st.shown.signature };
    const inRow = treesInRow(layoutDirection, targetRef.current);
    const key = layoutCacheKey(layoutDirection, asked.signature, inRow);
    // The answer places the graph it was asked for, and only while that graph is still the one shown.
    const stillShown = () => asked.isCurrent() && st.shown.signature === asked.signature;
    setReady(false);
    const finish = (positions: PositionMap) => {
      if (!stillShown()) return;
      layoutCache.set(key, positions);
      const bounds = layoutBounds(startNodes, positions);
      st.bounds = bounds ? { bounds, cards: cardBoxes(startNodes, positions), direction: layoutDirection } : null;
      setNodes((current) => applyPositions(current, positions));
      st.fitted = false;
      setFailure(null);
      setReady(true);
      setFitRequest((count) => count + 1);
    };
    if (layoutDirection === 'v') {
      const { nodes: stackNodes, edges: stackEdges } = stackInput(startNodes, shownEdges.current);
      finish(stackLayout(stackNodes, stackEdges, inRow));
      return;
    }
    engine.layout(layeredRequest(startNodes, shownEdges.current)).then(
      (answer) => finish(withLoosePlans(positionsFromElk(answer), startNodes, shownEdges.current)),
      () => {
        if (!stillShown()) return;
        setFailure(LAYOUT_FAILED);
        setReady(true);
      },
    );
  }, [engine]);

  return { nodes, setNodes, edges, ready, failure, relayout };
}
