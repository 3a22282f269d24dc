import { describe, expect, it } from 'vitest';
import { nodeSize, type LayoutNode } from './layout';
import { edgeCrosses, placeIncrementally } from './placement';

const at = (id: string, type: string, x: number, y: number): LayoutNode => ({ id, type, position: { x, y } });
const positions = (...nodes: LayoutNode[]) => new Map(nodes.map((node) => [node.id, node.position]));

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
    expect(placed.get('b')!.x).toBeGreaterThan(p.position.x + nodeSize('goal').width);
    // The branch moves as one: the chip keeps its place beside b.
    expect(placed.get('b/chip:habit:1')!.x - placed.get('b')!.x).toBe(chip.position.x - b.position.x);
    expect(placed.get('b/chip:habit:1')!.y - placed.get('b')!.y).toBe(chip.position.y - b.position.y);
    for (const kept of [a, p, other]) expect(placed.get(kept.id)).toEqual(kept.position);
    expectApart(nodes, result);
    // The same edge, known already (the user dragged the card there): nothing moves.
    expect(placeIncrementally(nodes, edges, positions(...nodes), 'h', new Set([...known, 'p>b'])).moved).toEqual([]);
  });
});

describe('edgeCrosses', () => {
  const card = (left: number, top: number, width = 200, height = 65) => ({ left, top, right: left + width, bottom: top + height });
  const from = card(0, 0);

  it.each([
    ['h: a card standing between the two', 'h', card(620, 200), [card(310, 100)], true],
    ['h: a card above the curve', 'h', card(620, 200), [card(310, -200)], false],
    ['h: a card beyond the far card', 'h', card(620, 200), [card(930, 200)], false],
    ['h: the far card standing behind, the curve leaving the near side', 'h', card(-620, 200), [card(-310, 100)], true],
    ['v: a card in the row between', 'v', card(0, 260), [card(0, 130)], true],
    ['v: a card beside the way down', 'v', card(0, 260), [card(260, 130)], false],
  ] as const)('%s', (_name, direction, to, others, crosses) => {
    expect(edgeCrosses(from, to, others, direction)).toBe(crosses);
  });
});
