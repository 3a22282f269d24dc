import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { cardFrame, type CardFrame } from './cardFrame';
import { layeredEngine, type LayeredEngine } from './elkEngine';
import type { GraphEdge, GraphNode } from './graph';
import {
  applyPositions,
  blocksPerRow,
  elkRequest,
  fitViewport,
  graphSignature,
  hasDonePlan,
  hideDoneFilter,
  layoutBounds,
  layoutCache,
  layoutCacheKey,
  placeIncrementally,
  positionsFromElk,
  positionsOf,
  stackInput,
  stackLayout,
  type Bounds,
  type Direction,
  type PositionMap,
  type Viewport,
} from './layout';

/** A card as the canvas holds it: the graph node, its frame in the current direction and React Flow's own flags. */
export type CanvasNode = GraphNode & Partial<CardFrame> & { selected?: boolean; dragging?: boolean };

interface LayoutState {
  signature: string;
  incremental: boolean;
  /** Direction of the last applied layout; null before the first. */
  direction: Direction | null;
  bounds: { bounds: Bounds; direction: Direction } | null;
  fitted: boolean;
  /** The layered request in flight: its direction and the newest graph of its shape. */
  awaiting: { direction: Direction; graph: { nodes: GraphNode[]; edges: GraphEdge[] } } | null;
  run: number;
  token: number;
  seenDirection: Direction;
  seenHideDone: boolean;
}

export interface LayoutTarget {
  /** The React Flow instance's viewport setter, once it exists. */
  setViewport: ((viewport: Viewport) => unknown) | null;
  /** The canvas element's size in CSS pixels (0 when not measured), and the strip at its top kept clear. */
  size: () => { width: number; height: number; top?: number };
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
  relayout: () => void;
}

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
  const [fitRequest, setFitRequest] = useState(0);
  const shown = useRef(nodes);
  shown.current = nodes;
  const shownEdges = useRef(edges);
  shownEdges.current = edges;
  const targetRef = useRef(target);
  targetRef.current = target;
  const state = useRef<LayoutState>({
    signature: '',
    incremental: false,
    direction: null,
    bounds: null,
    fitted: false,
    awaiting: null,
    run: 0,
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
    if (st.direction !== null && st.direction !== direction) st.incremental = false;
    // No cards yet (the page is still loading): nothing to place and nothing to ask the
    // worker; the overlay says the goals are loading until a graph with cards comes.
    if (next.length === 0) {
      st.run += 1;
      st.awaiting = null;
      st.signature = '';
      setNodes([]);
      setEdges([]);
      setReady(false);
      return;
    }
    // New data of the very shape whose layered answer is awaited (the goals' links arriving
    // unchanged, say): that answer stays current and places the newest nodes.
    if (st.awaiting && st.awaiting.direction === direction && signature === st.signature) {
      st.awaiting.graph = filtered;
      return;
    }
    const run = ++st.run;
    st.awaiting = null;

    if (st.direction === direction && signature === st.signature) {
      setNodes((current) => placedNodes(next, positionsOf(current), current, direction));
      setEdges(nextEdges);
      setReady(true);
      return;
    }
    st.signature = signature;

    if (st.incremental) {
      st.incremental = false;
      setNodes(placedNodes(next, placeIncrementally(next, nextEdges, positionsOf(shown.current), direction), shown.current, direction));
      setEdges(nextEdges);
      setReady(true);
      st.direction = direction;
      return;
    }

    const inRow = treesInRow(direction, targetRef.current);
    const key = layoutCacheKey(direction, signature, inRow);
    const apply = (positions: PositionMap, graph: { nodes: GraphNode[]; edges: GraphEdge[] } = filtered) => {
      setNodes(placedNodes(graph.nodes, positions, shown.current, direction));
      const bounds = layoutBounds(graph.nodes, positions);
      st.bounds = bounds ? { bounds, direction } : null;
      setEdges(graph.edges as E[]);
      setReady(true);
      st.direction = direction;
      setFitRequest((count) => count + 1);
    };
    const cached = layoutCache.get(key);
    if (cached) {
      apply(cached);
      return;
    }
    if (direction === 'v') {
      const positions = stackLayout(stackInput(next, nextEdges).nodes, stackInput(next, nextEdges).edges, inRow);
      layoutCache.set(key, positions);
      apply(positions);
      return;
    }
    setReady(false);
    const awaiting: NonNullable<LayoutState['awaiting']> = { direction, graph: filtered };
    st.awaiting = awaiting;
    engine.layout(elkRequest(next, nextEdges)).then(
      (answer) => {
        if (st.run !== run) return;
        st.awaiting = null;
        const positions = positionsFromElk(answer);
        layoutCache.set(key, positions);
        apply(positions, awaiting.graph);
      },
      () => {
        if (st.run !== run) return;
        st.awaiting = null;
        setNodes(placedNodes(awaiting.graph.nodes, new Map(), shown.current, direction));
        setEdges(awaiting.graph.edges as E[]);
        setReady(true);
        st.direction = direction;
      },
    );
  }, [filtered, direction, engine]);

  // A run whose canvas went away is no longer current.
  useEffect(() => () => void (state.current.run += 1), []);

  const attemptFit = useCallback((): boolean => {
    const st = state.current;
    if (st.fitted) return true;
    const { setViewport, size } = targetRef.current;
    const { width, height, top } = size();
    if (!setViewport || !width || !height || !st.bounds || st.bounds.direction !== st.seenDirection) return false;
    setViewport(fitViewport(st.bounds.bounds, width, height, st.bounds.direction, top));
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
    const inRow = treesInRow(layoutDirection, targetRef.current);
    const key = layoutCacheKey(layoutDirection, st.signature, inRow);
    setReady(false);
    const finish = (positions: PositionMap) => {
      layoutCache.set(key, positions);
      const bounds = layoutBounds(startNodes, positions);
      st.bounds = bounds ? { bounds, direction: layoutDirection } : null;
      setNodes((current) => applyPositions(current, positions));
      st.fitted = false;
      setReady(true);
      setFitRequest((count) => count + 1);
    };
    if (layoutDirection === 'v') {
      const { nodes: stackNodes, edges: stackEdges } = stackInput(startNodes, shownEdges.current);
      finish(stackLayout(stackNodes, stackEdges, inRow));
      return;
    }
    engine.layout(elkRequest(startNodes, shownEdges.current)).then(
      (answer) => finish(positionsFromElk(answer)),
      () => setReady(true),
    );
  }, [engine]);

  return { nodes, setNodes, edges, ready, relayout };
}
