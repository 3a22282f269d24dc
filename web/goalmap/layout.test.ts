import { describe, expect, it } from 'vitest';
import {
  LayoutCache,
  blocksPerRow,
  elkRequest,
  fitViewport,
  graphSignature,
  hideDoneFilter,
  layoutBounds,
  layoutCacheKey,
  layeredRequest,
  withLoosePlans,
  nodeSize,
  placeIncrementally,
  positionsFromElk,
  revealViewport,
  stackLayout,
  type LayoutNode,
  type StackEdge,
  type StackNode,
} from './layout';
import { buildGoalGraph } from './graph';
import { goal, link, plan } from './testGoals';

const at = (id: string, type: string, x: number, y: number): LayoutNode => ({ id, type, position: { x, y } });
const positions = (...nodes: LayoutNode[]) => new Map(nodes.map((node) => [node.id, node.position]));

describe('layout cache key', () => {
  const tree = (parentOfB: string) =>
    buildGoalGraph([goal('a'), goal('c'), goal('b', { parent_id: parentOfB })], new Map(), []);
  const keyOf = (graph: ReturnType<typeof tree>, direction: 'h' | 'v' = 'h', inRow?: number) =>
    layoutCacheKey(direction, graphSignature(graph.nodes, graph.edges), inRow);

  it('a goal moved under another parent, the same number of edges, gets another key', () => {
    expect(tree('a').edges).toHaveLength(tree('c').edges.length);
    expect(keyOf(tree('a'))).not.toBe(keyOf(tree('c')));
  });

  it('a change of the data alone keeps the key; direction and trees to a row do not share one', () => {
    const renamed = buildGoalGraph([goal('a', { title: '改名' }), goal('c'), goal('b', { parent_id: 'a' })], new Map(), []);
    expect(keyOf(renamed)).toBe(keyOf(tree('a')));
    const keys = new Set([keyOf(tree('a')), keyOf(tree('a'), 'v'), keyOf(tree('a'), 'v', 1)]);
    expect(keys.size).toBe(3);
  });
});

describe('LayoutCache', () => {
  it('keeps the most recently used layouts up to its limit', () => {
    const cache = new LayoutCache(2);
    const positions = (x: number) => new Map([['a', { x, y: 0 }]]);
    cache.set('one', positions(1));
    cache.set('two', positions(2));
    expect(cache.get('one')?.get('a')?.x).toBe(1);
    cache.set('three', positions(3));
    expect(cache.size).toBe(2);
    expect(cache.get('two')).toBeUndefined();
    expect(cache.get('one')?.get('a')?.x).toBe(1);
    expect(cache.get('three')?.get('a')?.x).toBe(3);
  });
});

describe('layoutBounds', () => {
  it.each([
    ['one goal', [at('a', 'goal', 10, 20)], { minX: 10, minY: 20, maxX: 210, maxY: 85 }],
    ['unknown kind sized as chip', [at('a', 'other', 0, 0)], { minX: 0, minY: 0, maxX: 212, maxY: 38 }],
    ['plan and wish', [at('p', 'plan', -100, 5), at('w', 'wish', 300, -40)], { minX: -100, minY: -40, maxX: 475, maxY: 60 }],
  ])('%s', (_name, nodes, expected) => {
    expect(layoutBounds(nodes, positions(...nodes))).toEqual(expected);
  });

  it('is none when no node has a position', () => {
    expect(layoutBounds([at('a', 'goal', 0, 0)], new Map())).toBeNull();
  });
});

describe('hideDoneFilter', () => {
  const graph = buildGoalGraph(
    [goal('A')],
    new Map([['A', [link('L1', 'plan', 'd', { entity_done: true }), link('L2', 'plan', 'o'), link('L3', 'habit', 'h')]]]),
    [],
  );

  it('drops done plans and their edges only when on', () => {
    const hidden = hideDoneFilter(graph.nodes, graph.edges, true);
    expect(hidden.nodes.map((node) => node.id)).toEqual(['A', 'plan:o', 'A/chip:habit:h']);
    expect(hidden.edges.map((edge) => edge.id)).toEqual(['e:A->plan:o', 'e:A->A/chip:habit:h']);
    expect(hideDoneFilter(graph.nodes, graph.edges, false).nodes).toHaveLength(4);
  });
});

describe('layered request and answer', () => {
  it('reads positions, a missing coordinate as 0', () => {
    const map = positionsFromElk({ children: [{ id: 'a', x: 24, y: 30 }, { id: 'b', y: 7 }, { id: 'c' }] });
    expect([...map]).toEqual([
      ['a', { x: 24, y: 30 }],
      ['b', { x: 0, y: 7 }],
      ['c', { x: 0, y: 0 }],
    ]);
    expect(positionsFromElk({}).size).toBe(0);
  });

  it('the real engine lays every edge out left to right and keeps the cards apart', async () => {
    const { default: ELK } = await import('elkjs/lib/elk-api.js');
    // The worker script exports an in-process stand-in of itself under Node.
    const worker = (await import('elkjs/lib/elk-worker.js')) as unknown as { Worker?: new () => Worker; default: { Worker: new () => Worker } };
    const FakeWorker = worker.Worker ?? worker.default.Worker;
    const engine = new ELK({ algorithms: ['layered'], workerFactory: () => new FakeWorker() });
    const graph = buildGoalGraph(
      [goal('r'), goal('s1', { parent_id: 'r' }), goal('s2', { parent_id: 'r' })],
      new Map([['s1', [link('L1', 'habit', 'h'), link('L2', 'plan', 'p')]], ['s2', [link('L3', 'plan', 'p')]]]),
      [],
    );
    const map = positionsFromElk(await engine.layout(elkRequest(graph.nodes, graph.edges)));
    const box = (id: string) => {
      const size = nodeSize(graph.nodes.find((node) => node.id === id)?.type);
      const at = map.get(id)!;
      return { left: at.x, top: at.y, right: at.x + size.width, bottom: at.y + size.height };
    };
    for (const edge of graph.edges) expect(box(edge.target).left).toBeGreaterThan(box(edge.source).right);
    const boxes = graph.nodes.map((node) => box(node.id));
    boxes.forEach((a, i) =>
      boxes.slice(i + 1).forEach((b) => expect(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom).toBe(false)),
    );
    // The engine's code is large: on a busy machine its first layout takes seconds.
  }, 120_000);
});

describe('placeIncrementally', () => {
  const goalAt = at('g', 'goal', 100, 40);
  const toNew = [{ source: 'g', target: 'plan:n' }];
  const box = (type: string, where: { x: number; y: number }) => ({
    left: where.x,
    top: where.y,
    right: where.x + nodeSize(type).width,
    bottom: where.y + nodeSize(type).height,
  });
  const apart = (a: ReturnType<typeof box>, b: ReturnType<typeof box>) =>
    a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  /** Each card placed or moved stands apart from every other card. */
  const expectApart = (nodes: LayoutNode[], placed: { positions: ReadonlyMap<string, { x: number; y: number }>; moved: string[] }) => {
    const boxOf = (node: LayoutNode) => box(node.type!, placed.positions.get(node.id)!);
    for (const node of nodes.filter((candidate) => placed.moved.includes(candidate.id))) {
      for (const other of nodes) if (other !== node) expect(apart(boxOf(node), boxOf(other)), `${node.id} and ${other.id}`).toBe(true);
    }
  };
  const column = (x: number, count: number, type = 'plan') =>
    Array.from({ length: count }, (_, i) => at(`w${x}-${i}`, type, x, i * 60 - 300));

  it.each([
    ['h, a free spot beside the goal', 'h', [], { x: 410, y: 40 }],
    ['h, a card on that spot', 'h', [at('x', 'chip', 420, 30)], undefined],
    ['h, a wall of plans in the next column', 'h', column(410, 20), undefined],
    ['h, the next two columns full: close by, not 667 px down', 'h', [...column(410, 12), ...column(732, 12)], undefined],
    ['v, centred below the goal', 'v', [], { x: 94, y: 123 }],
    ['v, a sub-goal right below', 'v', [at('s', 'goal', 100, 161), at('t', 'goal', 100, 282)], undefined],
  ] as const)('%s', (_name, direction, others, expected) => {
    const nodes = [goalAt, ...others, at('plan:n', 'plan', 0, 0)];
    const result = placeIncrementally(nodes, toNew, positions(goalAt, ...others), direction);
    const placed = result.positions;
    expect(result.moved).toEqual(['plan:n']);
    if (expected) expect(placed.get('plan:n')).toEqual(expected);
    expect(placed.get('g')).toEqual({ x: 100, y: 40 });
    expectApart(nodes, result);
    // Near its goal: within a screen of it.
    const spot = placed.get('plan:n')!;
    expect(Math.hypot(spot.x - 100, spot.y - 40)).toBeLessThan(700);
  });

  it('anchors a chip at the goal that begins its id, even without an edge', () => {
    const nodes = [goalAt, at('g/chip:habit:1', 'chip', 0, 0)];
    expect(placeIncrementally(nodes, [], positions(goalAt), 'h').positions.get('g/chip:habit:1')).toEqual({ x: 410, y: 40 });
  });

  it('without an anchor, new cards go after everything, apart', () => {
    const nodes = [goalAt, at('plan:a', 'plan', 0, 0), at('plan:b', 'plan', 0, 0)];
    for (const direction of ['h', 'v'] as const) {
      const result = placeIncrementally(nodes, [], positions(goalAt), direction);
      const a = result.positions.get('plan:a')!;
      if (direction === 'h') expect(a.x).toBeGreaterThanOrEqual(300);
      else expect(a.y).toBeGreaterThanOrEqual(105);
      expectApart(nodes, result);
    }
  });

  it('drops nodes that left, and a node placed in this pass is no anchor', () => {
    const nodes = [at('plan:a', 'plan', 0, 0), at('goal2', 'goal', 0, 0)];
    const result = placeIncrementally(nodes, [{ source: 'plan:a', target: 'goal2' }], positions(at('gone', 'goal', 5, 5)), 'h');
    expect([...result.positions.keys()]).toEqual(['plan:a', 'goal2']);
    expectApart(nodes, result);
  });

  it('a new edge that runs back moves its target and the cards below it beside the source; nothing else moves', () => {
    // p stands right of a; b with its chip stands left of p; the new edge p -> b runs back.
    const a = at('a', 'goal', 0, 0);
    const p = at('p', 'goal', 310, 0);
    const b = at('b', 'goal', 0, 200);
    const chip = at('b/chip:habit:1', 'chip', 310, 200);
    const other = at('o', 'goal', 620, 0);
    const nodes = [a, p, b, chip, other];
    const edges = [
      { source: 'a', target: 'p' },
      { source: 'b', target: 'b/chip:habit:1' },
      { source: 'p', target: 'b' },
    ];
    const known = new Set(['a>p', 'b>b/chip:habit:1']);
    const result = placeIncrementally(nodes, edges, positions(...nodes), 'h', known);
    const { positions: placed, moved } = result;
    expect(moved).toEqual(['b', 'b/chip:habit:1']);
    expect(placed.get('b')!.x).toBeGreaterThan(310 + 200);
    expect(placed.get('b/chip:habit:1')!.x - placed.get('b')!.x).toBe(310);
    for (const kept of [a, p, other]) expect(placed.get(kept.id)).toEqual(kept.position);
    expectApart(nodes, result);
    // The same edge, known already (the user dragged the card there): nothing moves.
    expect(placeIncrementally(nodes, edges, positions(...nodes), 'h', new Set([...known, 'p>b'])).moved).toEqual([]);
  });
});

describe('loose plans', () => {
  it('plans no edge touches are left out of the request and stand in rows below the map, as wide as it', () => {
    const graph = buildGoalGraph([goal('g'), goal('s', { parent_id: 'g' })], new Map(), [], [plan('1'), plan('2'), plan('3')]);
    const request = layeredRequest(graph.nodes, graph.edges);
    expect(request.children.map((child) => child.id)).toEqual(['g', 's']);
    const placed = withLoosePlans(new Map([['g', { x: 24, y: 24 }], ['s', { x: 334, y: 24 }]]), graph.nodes, graph.edges);
    // The map spans 24..534: two plans to a row, the first row 80 below it.
    expect(placed.get('plan:1')).toEqual({ x: 24, y: 24 + 65 + 80 });
    expect(placed.get('plan:2')).toEqual({ x: 24 + 236, y: 24 + 65 + 80 });
    expect(placed.get('plan:3')).toEqual({ x: 24, y: 24 + 65 + 80 + 73 });
  });
});

describe('revealViewport', () => {
  const bounds = { minX: 0, minY: 0, maxX: 200, maxY: 50 };
  it.each([
    ['in view already', { x: 100, y: 100, zoom: 1 }, null],
    ['below the view', { x: 100, y: 700, zoom: 1 }, { x: 100, y: 600 - 24 - 50, zoom: 1 }],
    ['left of the view', { x: -500, y: 100, zoom: 2 }, { x: 24, y: 100, zoom: 2 }],
    ['above the top strip', { x: 100, y: 10, zoom: 1 }, { x: 100, y: 40 + 24, zoom: 1 }],
  ] as const)('%s', (_name, viewport, expected) => {
    expect(revealViewport(viewport, bounds, 800, 600, 40)).toEqual(expected);
  });
});

describe('stackLayout', () => {
  const goals = (...ids: string[]): StackNode[] => ids.map((id) => ({ id, kind: 'goal' }));
  const sub = (source: string, target: string): StackEdge => ({ source, target, sub: true });

  it('three roots with a sub-goal each form one row of three blocks centred on x = 0', () => {
    const map = stackLayout(goals('a', 'b', 'c', 'a1', 'b1', 'c1'), [sub('a', 'a1'), sub('b', 'b1'), sub('c', 'c1')]);
    expect(Object.fromEntries(map)).toEqual({
      a: { x: -324, y: 0 },
      a1: { x: -324, y: 121 },
      b: { x: -100, y: 0 },
      b1: { x: -100, y: 121 },
      c: { x: 124, y: 0 },
      c1: { x: 124, y: 121 },
    });
  });

  it.each([
    [2, { a: { x: -212, y: 0 }, b: { x: 12, y: 0 }, c: { x: -100, y: 121 + 65 + 80 } }],
    [1, { a: { x: -100, y: 0 }, b: { x: -100, y: 266 }, c: { x: -100, y: 266 + 145 } }],
  ])('%i blocks to a row: the trees wrap into more rows, each row centred on x = 0', (inRow, expected) => {
    const map = stackLayout(goals('a', 'b', 'c', 'a1'), [sub('a', 'a1')], inRow);
    expect({ a: map.get('a'), b: map.get('b'), c: map.get('c') }).toEqual(expected);
  });

  it('a fourth root starts a second row below the first row\'s tallest block + 80', () => {
    const map = stackLayout(goals('a', 'b', 'c', 'd', 'a1'), [sub('a', 'a1')]);
    expect(map.get('d')).toEqual({ x: -100, y: 186 + 80 });
  });

  it('puts wishes on top, centres narrower cards in their block and leftovers at the bottom', () => {
    const nodes: StackNode[] = [
      { id: 'g', kind: 'goal' },
      { id: 'wish:g', kind: 'wish' },
      { id: 'g/chip:habit:1', kind: 'chip' },
      { id: 'plan:9', kind: 'plan' },
    ];
    const map = stackLayout(nodes, [
      { source: 'wish:g', target: 'g', sub: false },
      { source: 'g', target: 'g/chip:habit:1', sub: false },
    ]);
    expect(Object.fromEntries(map)).toEqual({
      'wish:g': { x: -87.5, y: 0 },
      g: { x: -100, y: 118 },
      'g/chip:habit:1': { x: -106, y: 118 + 65 + 56 },
      'plan:9': { x: -106, y: 118 + 65 + 56 + 38 + 80 },
    });
  });

  it('a goal in a parent cycle is a block of its own and its chips go to the leftovers', () => {
    const nodes: StackNode[] = [...goals('r', 'x', 'y'), { id: 'x/chip:note:1', kind: 'chip' }];
    const map = stackLayout(nodes, [sub('x', 'y'), sub('y', 'x'), { source: 'x', target: 'x/chip:note:1', sub: false }]);
    expect(map.get('r')).toEqual({ x: -324, y: 0 });
    expect(map.get('x')).toEqual({ x: -100, y: 0 });
    expect(map.get('y')).toEqual({ x: 124, y: 0 });
    expect(map.get('x/chip:note:1')).toEqual({ x: -106, y: 65 + 80 });
  });

  it('ignores edges with an end outside the nodes', () => {
    expect(Object.fromEntries(stackLayout(goals('a'), [sub('gone', 'a')]))).toEqual({ a: { x: -100, y: 0 } });
  });
});

describe('blocksPerRow', () => {
  // Side by side at the fit's least zoom of 0.8 within its 24 px margins, n columns of
  // the widest card (212) with 24 between them need 0.8 x (236 n - 24) + 48 pixels.
  it.each([
    ['an unmeasured canvas', 0, 3],
    ['a 320 px phone', 298, 1],
    ['a 375 px phone', 353, 1],
    ['just short of two columns', 406, 1],
    ['two columns', 407, 2],
    ['just short of three columns', 595, 2],
    ['three columns', 596, 3],
    ['a 768 px tablet', 746, 3],
    ['never more than three', 2000, 3],
  ])('%s (%i px wide): %i', (_name, width, expected) => {
    expect(blocksPerRow(width)).toBe(expected);
  });
});

describe('fitViewport', () => {
  it.each([
    ['h: a small graph is centred at zoom >= 1', { minX: 24, minY: 24, maxX: 224, maxY: 89 }, 1000, 600, 'h', { x: 289.2, y: 203.95, zoom: 1.7 }],
    ['h: a graph wider than the canvas starts at 24, 24 at zoom 1', { minX: 0, minY: 10, maxX: 2000, maxY: 300 }, 1000, 600, 'h', { x: 24, y: 14, zoom: 1 }],
    ['v: zoom limited to 1.6 and centred', { minX: -100, minY: 0, maxX: 100, maxY: 500 }, 600, 300, 'v', { x: 300, y: 24, zoom: 1.6 }],
    ['v: zoom at least 0.8, left aligned when too wide', { minX: -500, minY: 0, maxX: 500, maxY: 50 }, 300, 300, 'v', { x: 424, y: 24, zoom: 0.8 }],
    ['h: the legend strip at the top is kept clear', { minX: 0, minY: 10, maxX: 2000, maxY: 300 }, 1000, 600, 'h', { x: 24, y: 54, zoom: 1 }, 40],
    ['v: below the legend strip', { minX: -500, minY: 0, maxX: 500, maxY: 50 }, 300, 300, 'v', { x: 424, y: 64, zoom: 0.8 }, 40],
    // 1000 wide at zoom 1.7 would not fit 1000 - 48 pixels: the zoom that fits, centred.
    ['h: never zoomed past what fits', { minX: 0, minY: 0, maxX: 800, maxY: 100 }, 1000, 600, 'h', { x: 24, y: 240.5, zoom: 1.19 }],
    ['h: too wide even at zoom 1: the top left corner at zoom 1', { minX: 24, minY: 24, maxX: 1464, maxY: 300 }, 1000, 600, 'h', { x: 0, y: 0, zoom: 1 }],
    ['v: right of the controls column', { minX: -100, minY: 0, maxX: 100, maxY: 500 }, 355, 400, 'v', { x: 40 + 24 + 100 * (315 / 220), y: 24, zoom: 315 / 220 }, 0, 40],
  ] as const)('%s', (_name, bounds, width, height, direction, expected, top?: number, left?: number) => {
    const fit = fitViewport(bounds, width, height, direction, top, left);
    expect(fit.zoom).toBeCloseTo(expected.zoom, 6);
    expect(fit.x).toBeCloseTo(expected.x, 6);
    expect(fit.y).toBeCloseTo(expected.y, 6);
  });
});
