import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { buildGoalGraph, type GoalGraph } from './graph';
import type { GoalLink } from './goals';
import type { ElkAnswer, ElkRequest } from './elkRequest';
import { layoutCache } from './layoutCache';
import { LAYOUT_FAILED, useGoalLayout } from './useGoalLayout';
import { goal, link } from '../testing/goals';

/** An engine whose answers the test releases by hand. */
function manualEngine() {
  const calls: { request: ElkRequest; resolve: (answer: ElkAnswer) => void; reject: (error: Error) => void }[] = [];
  return {
    calls,
    layout: vi.fn(
      (request: ElkRequest) => new Promise<ElkAnswer>((resolve, reject) => calls.push({ request, resolve, reject })),
    ),
    /** Answers the latest request with each child at (100 x index, 10). */
    async answerLast() {
      const call = calls[calls.length - 1];
      await act(async () => call.resolve({ children: call.request.children.map((child, i) => ({ id: child.id, x: 100 * i, y: 10 })) }));
    },
  };
}

const graphOf = (titles: Record<string, string>, links: Record<string, GoalLink[]> = {}) =>
  buildGoalGraph(
    Object.entries(titles).map(([id, title]) => goal(id, { title })),
    new Map(Object.entries(links)),
    [],
  );

function setup(graph: GoalGraph, engine: ReturnType<typeof manualEngine>, direction: 'h' | 'v' = 'h', width = 800) {
  const setViewport = vi.fn();
  const reveal = vi.fn();
  const target = { setViewport, reveal, size: () => ({ width, height: 600 }) };
  const hook = renderHook((props: { graph: GoalGraph; token: number; hideDone: boolean; direction: 'h' | 'v' }) =>
    useGoalLayout({
      nodes: props.graph.nodes,
      edges: props.graph.edges,
      hideDone: props.hideDone,
      direction: props.direction,
      preserveToken: props.token,
      target,
      engine,
    }),
    { initialProps: { graph, token: 0, hideDone: false, direction } },
  );
  return { ...hook, setViewport, reveal };
}

const where = (nodes: { id: string; position: { x: number; y: number } }[]) =>
  Object.fromEntries(nodes.map((node) => [node.id, node.position]));

beforeEach(() => layoutCache.clear());

describe('useGoalLayout', () => {
  it('lays out in the worker, caches, fits once; a data-only change moves nothing and asks nothing', async () => {
    const engine = manualEngine();
    const { result, rerender, setViewport } = setup(graphOf({ a: '一', b: '二' }), engine);
    expect(result.current.ready).toBe(false);
    await engine.answerLast();
    expect(result.current.ready).toBe(true);
    expect(where(result.current.nodes)).toEqual({ a: { x: 0, y: 10 }, b: { x: 100, y: 10 } });
    await waitFor(() => expect(setViewport).toHaveBeenCalledTimes(1));

    act(() => result.current.setNodes((nodes) => nodes.map((node) => (node.id === 'a' ? { ...node, position: { x: 5, y: 5 } } : node))));
    rerender({ graph: graphOf({ a: '改名', b: '二' }), token: 0, hideDone: false, direction: 'h' });
    expect(engine.layout).toHaveBeenCalledTimes(1);
    expect(result.current.nodes[0].data.title).toBe('改名');
    expect(where(result.current.nodes).a).toEqual({ x: 5, y: 5 });
    expect(setViewport).toHaveBeenCalledTimes(1);
  });

  it('after the change counter rises, places only the new card beside its anchor', async () => {
    const engine = manualEngine();
    const { result, rerender } = setup(graphOf({ a: '一' }), engine);
    await engine.answerLast();
    rerender({ graph: graphOf({ a: '一' }, { a: [link('L', 'plan', 'p')] }), token: 1, hideDone: false, direction: 'h' });
    expect(engine.layout).toHaveBeenCalledTimes(1);
    expect(where(result.current.nodes)).toEqual({ a: { x: 0, y: 10 }, 'plan:p': { x: 310, y: 10 } });
    expect(result.current.edges).toHaveLength(1);
  });

  it('re-uses the cached layout of a shape seen before without a request', async () => {
    const engine = manualEngine();
    const first = setup(graphOf({ a: '一' }), engine);
    await engine.answerLast();
    first.unmount();
    const again = setup(graphOf({ a: '一' }), engine);
    expect(engine.layout).toHaveBeenCalledTimes(1);
    expect(again.result.current.ready).toBe(true);
    expect(where(again.result.current.nodes)).toEqual({ a: { x: 0, y: 10 } });
  });

  it('says so when the engine fails, stands the cards apart, caches nothing; relayout tries again', async () => {
    const engine = manualEngine();
    const { result } = setup(graphOf({ a: '一', b: '二' }), engine);
    await act(async () => engine.calls[0].reject(new Error('boom')));
    expect(result.current.ready).toBe(true);
    expect(result.current.failure).toBe(LAYOUT_FAILED);
    const { a, b } = where(result.current.nodes);
    expect(a).not.toEqual(b);
    expect(layoutCache.size).toBe(0);
    act(() => result.current.relayout());
    await engine.answerLast();
    expect(result.current.failure).toBeNull();
    expect(where(result.current.nodes)).toEqual({ a: { x: 0, y: 10 }, b: { x: 100, y: 10 } });
  });

  it('a relayout answer for a graph no longer shown moves nothing', async () => {
    const engine = manualEngine();
    const { result, rerender } = setup(graphOf({ a: '一' }), engine);
    await engine.answerLast();
    act(() => result.current.relayout());
    const asked = engine.calls[1];
    rerender({ graph: graphOf({ a: '一', b: '二' }), token: 0, hideDone: false, direction: 'h' });
    await engine.answerLast();
    await act(async () => asked.resolve({ children: [{ id: 'a', x: 999, y: 999 }] }));
    expect(where(result.current.nodes)).toEqual({ a: { x: 0, y: 10 }, b: { x: 100, y: 10 } });
    expect(result.current.ready).toBe(true);
  });

  it('a goal moved under another parent is laid out again', async () => {
    const engine = manualEngine();
    const titles = { a: '一', b: '二', c: '三' };
    const tree = (parent: string) =>
      buildGoalGraph(Object.entries(titles).map(([id, title]) => goal(id, { title, parent_id: id === 'c' ? parent : null })), new Map(), []);
    const { rerender } = setup(tree('a'), engine);
    await engine.answerLast();
    rerender({ graph: tree('b'), token: 0, hideDone: false, direction: 'h' });
    expect(engine.layout).toHaveBeenCalledTimes(2);
    expect(engine.calls[1].request.edges.map((edge) => edge.sources[0])).toEqual(['b']);
  });

  it('ignores the late answer of a run that is no longer current', async () => {
    const engine = manualEngine();
    const { result, rerender } = setup(graphOf({ a: '一' }), engine);
    rerender({ graph: graphOf({ a: '一', b: '二' }), token: 0, hideDone: false, direction: 'h' });
    await act(async () => engine.calls[0].resolve({ children: [{ id: 'a', x: 999, y: 999 }] }));
    expect(result.current.ready).toBe(false);
    await engine.answerLast();
    expect(where(result.current.nodes)).toEqual({ a: { x: 0, y: 10 }, b: { x: 100, y: 10 } });
  });

  it('a data-only change while the answer for that shape is awaited keeps the answer and shows the new data', async () => {
    const engine = manualEngine();
    const { result, rerender } = setup(graphOf({ a: '一' }), engine);
    await engine.answerLast();
    rerender({ graph: graphOf({ a: '一', b: '二' }), token: 0, hideDone: false, direction: 'h' });
    // The goals' links arrive unchanged: same shape, new records.
    rerender({ graph: graphOf({ a: '一', b: '改名' }), token: 0, hideDone: false, direction: 'h' });
    expect(result.current.ready).toBe(false);
    await engine.answerLast();
    expect(engine.layout).toHaveBeenCalledTimes(2);
    expect(result.current.ready).toBe(true);
    expect(where(result.current.nodes)).toEqual({ a: { x: 0, y: 10 }, b: { x: 100, y: 10 } });
    expect(result.current.nodes[1].data.title).toBe('改名');
  });

  it.each(['h', 'v'] as const)('brings cards new to a map already in view into view, not the first map (direction %s)', async (direction) => {
    const engine = manualEngine();
    const { result, rerender, reveal } = setup(graphOf({ a: '一' }), engine, direction);
    if (direction === 'h') await engine.answerLast();
    await waitFor(() => expect(result.current.ready).toBe(true));
    rerender({ graph: graphOf({ a: '改名' }), token: 0, hideDone: false, direction });
    expect(reveal).not.toHaveBeenCalled();
    rerender({ graph: graphOf({ a: '一', b: '二', c: '三' }), token: 0, hideDone: false, direction });
    if (direction === 'h') await engine.answerLast();
    await waitFor(() => expect(reveal).toHaveBeenCalledTimes(1));
    const placed = where(result.current.nodes);
    const arrived = [placed.b, placed.c];
    expect(reveal).toHaveBeenCalledWith({
      minX: Math.min(...arrived.map((at) => at.x)),
      minY: Math.min(...arrived.map((at) => at.y)),
      maxX: Math.max(...arrived.map((at) => at.x)) + 200,
      maxY: Math.max(...arrived.map((at) => at.y)) + 65,
    });
  });

  it('stacks synchronously on narrow screens and relayout puts dragged cards back', async () => {
    const engine = manualEngine();
    const { result } = setup(graphOf({ a: '一' }), engine, 'v');
    expect(engine.layout).not.toHaveBeenCalled();
    expect(where(result.current.nodes)).toEqual({ a: { x: -100, y: 0 } });
    act(() => result.current.setNodes((nodes) => nodes.map((node) => ({ ...node, position: { x: 50, y: 50 } }))));
    act(() => result.current.relayout());
    expect(where(result.current.nodes)).toEqual({ a: { x: -100, y: 0 } });
  });

  it('stacks as many trees to a row as the canvas shows whole, keeping a layout for each count', () => {
    const engine = manualEngine();
    const graph = graphOf({ a: '一', b: '二' });
    const tablet = setup(graph, engine, 'v', 746);
    expect(where(tablet.result.current.nodes)).toEqual({ a: { x: -212, y: 0 }, b: { x: 12, y: 0 } });
    tablet.unmount();
    const phone = setup(graph, engine, 'v', 353);
    expect(where(phone.result.current.nodes)).toEqual({ a: { x: -100, y: 0 }, b: { x: -100, y: 145 } });
    act(() => phone.result.current.relayout());
    expect(where(phone.result.current.nodes)).toEqual({ a: { x: -100, y: 0 }, b: { x: -100, y: 145 } });
  });
});
