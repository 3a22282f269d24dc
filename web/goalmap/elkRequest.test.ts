import { describe, expect, it } from 'vitest';
import { elkRequest, layeredRequest, positionsFromElk, withLoosePlans } from './elkRequest';
import { buildGoalGraph } from './graph';
import { nodeSize } from './layout';
import { goal, link, plan } from '../testing/goals';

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
