import { describe, expect, it } from 'vitest';
import { namedGraph } from './cardText';
import { buildGoalGraph } from './graph';
import { goal, link, plan, wish } from '../testing/goals';

describe('namedGraph', () => {
  // A root with a sub-goal, a habit, a linked done plan and an unlinked overdue plan, and a wish.
  const root = goal('1', { title: '学会弹吉他', progress: { ratio: 0.3, display: '3/10 首', achieved: false } });
  const sub = goal('2', { title: '练会十首曲子', parent_id: '1', status: 'achieved', progress: { ratio: 1, display: '', achieved: true } });
  const graph = buildGoalGraph(
    [root, sub],
    new Map([['1', [link('L1', 'habit', 'h', { title: '每天练琴' }), link('L2', 'plan', '5', { title: '换琴弦', entity_done: true, entity_date: '2026-03-01' })]]]),
    [wish('w', '1', '想弹唱')],
    [plan('6', { title: '买教材', plan_date: '2026-03-02' })],
    '2026-03-10',
    new Set(['2']),
  );
  const named = namedGraph(graph.nodes, graph.edges);

  it('names each card by what it shows and says what kind of card it is', () => {
    expect(named.nodes.map((node) => [node.ariaLabel, node.domAttributes['aria-roledescription']])).toEqual([
      ['学会弹吉他，进度 3/10 首，进行中', '目标'],
      ['想弹唱', '愿望'],
      ['每天练琴，习惯', '关联事项'],
      ['换琴弦，已完成，2026-03-01', '计划'],
      ['练会十首曲子，进度 100%，已达成，关联未加载', '目标'],
      ['买教材，逾期，2026-03-02', '计划'],
    ]);
  });

  it('names each edge by the titles of its two ends, never by ids', () => {
    expect(named.edges.map((edge) => edge.ariaLabel)).toEqual([
      '「想弹唱」到「学会弹吉他」，执行喂养',
      '「学会弹吉他」到「每天练琴」，执行喂养',
      '「学会弹吉他」到「换琴弦」，执行喂养',
      '「学会弹吉他」到「练会十首曲子」，目标拆解',
    ]);
  });
});
