import { describe, expect, it } from 'vitest';
import { buildGoalGraph, type GoalGraph } from './graph';
import type { GoalLink } from './goals';
import { goal, link, plan, wish } from '../testing/goals';

const TODAY = '2026-03-10';
const links = (entries: Record<string, GoalLink[]>) => new Map(Object.entries(entries));
const ids = (graph: GoalGraph) => graph.nodes.map((node) => node.id);
const edgeIds = (graph: GoalGraph) => graph.edges.map((edge) => edge.id);

describe('buildGoalGraph', () => {
  it('orders nodes per goal (goal, wish, links), then unlinked open plans; edges per goal, then decompositions', () => {
    const graph = buildGoalGraph(
      [goal('1'), goal('2', { parent_id: '1' })],
      links({ '1': [link('L1', 'habit', 'h1'), link('L2', 'plan', 'p1')], '2': [link('L3', 'note', 'n1')] }),
      [wish('w1', '2', '跑马')],
      [plan('p1'), plan('p2')],
      TODAY,
    );
    expect(ids(graph)).toEqual(['1', '1/chip:habit:h1', 'plan:p1', '2', 'wish:2', '2/chip:note:n1', 'plan:p2']);
    expect(edgeIds(graph)).toEqual([
      'e:1->1/chip:habit:h1',
      'e:1->plan:p1',
      'e:wish:2->2',
      'e:2->2/chip:note:n1',
      'e:1->2',
    ]);
    expect(graph.edges.map((edge) => edge.data)).toEqual([
      { kind: 'exec', goalId: '1', linkId: 'L1' },
      { kind: 'exec', goalId: '1', linkId: 'L2' },
      { kind: 'wish' },
      { kind: 'exec', goalId: '2', linkId: 'L3' },
      { kind: 'sub', childId: '2' },
    ]);
    expect(graph.nodes.every((node) => node.position.x === 0 && node.position.y === 0)).toBe(true);
  });

  it('gives missing links neither node nor edge', () => {
    const graph = buildGoalGraph([goal('1')], links({ '1': [link('L1', 'habit', 'h1', { missing: true })] }), []);
    expect(ids(graph)).toEqual(['1']);
    expect(graph.edges).toEqual([]);
  });

  it('draws a plan linked to two goals once, with the first link\'s data and an edge from each goal', () => {
    const graph = buildGoalGraph(
      [goal('A'), goal('B')],
      links({
        A: [link('La', 'plan', 'P', { title: '', entity_done: true, entity_date: '2026-03-09' })],
        B: [link('Lb', 'plan', 'P', { title: '别名', entity_done: false, entity_date: '2026-03-20' })],
      }),
      [],
      [],
      TODAY,
    );
    expect(ids(graph)).toEqual(['A', 'plan:P', 'B']);
    expect(graph.nodes[1].data).toEqual({
      kind: 'plan',
      title: '计划',
      linkKind: 'plan',
      planDate: '2026-03-09',
      planWhen: 'overdue',
      done: true,
    });
    expect(edgeIds(graph)).toEqual(['e:A->plan:P', 'e:B->plan:P']);
  });

  it('draws a habit linked to two goals once under each goal', () => {
    const graph = buildGoalGraph(
      [goal('A'), goal('B')],
      links({ A: [link('La', 'habit', 'H', { title: '' })], B: [link('Lb', 'habit', 'H')] }),
      [],
    );
    expect(ids(graph)).toEqual(['A', 'A/chip:habit:H', 'B', 'B/chip:habit:H']);
    expect(graph.nodes[1].data).toEqual({ kind: 'chip', title: '未命名', linkKind: 'habit' });
  });

  it.each([
    ['done exactly true', { entity_done: true }, true],
    ['done missing', {}, false],
    ['done as text', { entity_done: 'true' as unknown as boolean }, false],
  ])('linked plan done flag: %s', (_name, changes, done) => {
    const graph = buildGoalGraph([goal('A')], links({ A: [link('L', 'plan', 'P', changes)] }), []);
    expect(graph.nodes[1].data.done).toBe(done);
  });

  it('leaves planDate out when the link carries no date, and reads every plan as future without today', () => {
    const graph = buildGoalGraph([goal('A')], links({ A: [link('L', 'plan', 'P')] }), [], [plan('Q', { plan_date: '2000-01-01' })]);
    expect('planDate' in graph.nodes[1].data).toBe(false);
    expect(graph.nodes.map((node) => node.data.planWhen)).toEqual([undefined, 'future', 'future']);
  });

  it('adds an open plan no goal links as a plan node without done and without edges', () => {
    const graph = buildGoalGraph([], new Map(), [], [plan('7', { title: '买书', plan_date: TODAY })], TODAY);
    expect(graph.nodes).toEqual([
      {
        id: 'plan:7',
        type: 'plan',
        position: { x: 0, y: 0 },
        data: { kind: 'plan', title: '买书', linkKind: 'plan', planDate: TODAY, planWhen: 'today' },
      },
    ]);
    expect(graph.edges).toEqual([]);
  });

  it('matches numeric record ids with the texts in links', () => {
    const graph = buildGoalGraph(
      [goal(5 as unknown as string), goal(6 as unknown as string, { parent_id: 5 as unknown as string })],
      links({ '5': [link('L', 'plan', 9 as unknown as string)] }),
      [wish('w', 6 as unknown as string)],
      [plan(9 as unknown as string)],
    );
    expect(ids(graph)).toEqual(['5', 'plan:9', '6', 'wish:6']);
    expect(edgeIds(graph)).toContain('e:5->6');
  });

  it('treats a goal whose parent is not listed as a root', () => {
    const graph = buildGoalGraph([goal('1', { parent_id: 'gone' })], new Map(), []);
    expect(graph.edges).toEqual([]);
  });

  it('keeps one wish node per goal, titled by the last wish upgraded to it', () => {
    const graph = buildGoalGraph([goal('1')], new Map(), [wish('a', '1', '旧'), wish('b', null), wish('c', '1', '新')]);
    expect(graph.nodes.map((node) => node.data.title)).toEqual(['目标1', '新']);
  });

  it('fills goal data from the goal', () => {
    const graph = buildGoalGraph(
      [goal('1', { goal_type: 'cumulative', status: 'expired', progress: { ratio: 0.615, display: '307/500 km', achieved: false } })],
      new Map(),
      [],
    );
    expect(graph.nodes[0].data).toEqual({
      kind: 'goal',
      title: '目标1',
      icon: '📈',
      progressText: '307/500 km',
      pct: 62,
      status: 'expired',
    });
  });
});
