import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  HIDE_DONE_KEY,
  VIEW_KEY,
  goalInsight,
  groupGoals,
  listItems,
  listSections,
  orderTree,
  readHideDone,
  readView,
  sectionRows,
  unlinkedPlans,
  writeView,
} from './goalList';
import { goal, link, plan } from '../testing/goals';

const tree = (goals: ReturnType<typeof goal>[]) => orderTree(goals).map(({ goal: item, depth }) => `${item.id}@${depth}`);

describe('groupGoals', () => {
  it('splits by status in input order and drops other statuses', () => {
    const groups = groupGoals([
      goal('1', { status: 'achieved' }),
      goal('2'),
      goal('3', { status: 'expired' }),
      goal('4', { status: 'paused' }),
      goal('5'),
    ]);
    expect([groups.active, groups.achieved, groups.expired].map((list) => list.map((item) => item.id))).toEqual([['2', '5'], ['1'], ['3']]);
  });
});

describe('orderTree', () => {
  it('indents a chain of six by 0, 1, 2, 3, 4, 4', () => {
    const chain = ['a', 'b', 'c', 'd', 'e', 'f'].map((id, i, ids) => goal(id, { parent_id: i ? ids[i - 1] : null }));
    expect(tree([...chain].reverse())).toEqual(['a@0', 'b@1', 'c@2', 'd@3', 'e@4', 'f@4']);
  });

  it('walks sub-goals in input order under their parent', () => {
    expect(tree([goal('r'), goal('x', { parent_id: 'r' }), goal('s'), goal('y', { parent_id: 'r' })])).toEqual(['r@0', 'x@1', 'y@1', 's@0']);
  });

  it('walks a chain of sub-goals deeper than the call stack', () => {
    const chain = Array.from({ length: 50_000 }, (_, i) => goal(`g${i}`, { parent_id: i ? `g${i - 1}` : null }));
    const rows = orderTree(chain);
    expect(rows.map(({ depth }) => depth).slice(0, 6)).toEqual([0, 1, 2, 3, 4, 4]);
    expect([rows.length, rows.at(-1)?.goal.id]).toEqual([chain.length, chain.at(-1)?.id]);
  });

  it('puts goals in a parent cycle last at depth 0, and a goal whose parent is elsewhere at the root', () => {
    expect(tree([goal('p', { parent_id: 'q' }), goal('q', { parent_id: 'p' }), goal('a', { parent_id: 'other-status' })])).toEqual([
      'a@0',
      'p@0',
      'q@0',
    ]);
  });
});

describe('sectionRows', () => {
  const links = new Map([
    ['a', [link('1', 'plan', 'p1', { entity_done: true }), link('2', 'habit', 'h', { missing: true }), link('3', 'note', 'n')]],
  ]);
  it.each([
    [false, ['goal:a@0', 'link:1@1', 'link:3@1', 'goal:b@1']],
    [true, ['goal:a@0', 'link:3@1', 'goal:b@1']],
  ])('hide done %s', (hideDone, expected) => {
    const rows = sectionRows([goal('a'), goal('b', { parent_id: 'a' })], links, hideDone);
    expect(rows.map((row) => `${row.kind}:${row.kind === 'goal' ? row.goal.id : row.kind === 'link' ? row.link.id : ''}@${row.depth}`)).toEqual(expected);
  });

  it('puts the links of a goal at depth 4 at depth 5', () => {
    const chain = ['a', 'b', 'c', 'd', 'e'].map((id, i, ids) => goal(id, { parent_id: i ? ids[i - 1] : null }));
    const rows = sectionRows(chain, new Map([['e', [link('L', 'habit', 'h')]]]), false);
    expect(rows.at(-1)).toMatchObject({ kind: 'link', depth: 5 });
  });
});

describe('listItems', () => {
  const goals = [goal('a'), goal('b', { parent_id: 'a' }), goal('c', { status: 'achieved' }), goal('d', { status: 'expired' })];
  const sections = listSections(goals, new Map([['a', [link('1', 'habit', 'h')]]]), [plan('p')], false);
  const line = (item: ReturnType<typeof listItems>[number]) =>
    item.kind === 'head'
      ? `${item.section.key}${item.open ? '' : ' (closed)'}`
      : `${item.row.kind === 'goal' ? item.row.goal.id : item.row.kind === 'link' ? item.row.link.id : item.row.plan.id}${item.first ? ' first' : ''}${item.last ? ' last' : ''}`;
  it.each([
    ['every section open', [], ['active', 'a first', '1', 'b last', 'achieved', 'c first last', 'expired', 'd first last', 'unlinked', 'p first last']],
    ['closed sections keep their heads only', ['active', 'expired'], ['active (closed)', 'achieved', 'c first last', 'expired (closed)', 'unlinked', 'p first last']],
  ] as const)('%s', (_name, closed, expected) => {
    expect(listItems(sections, new Set(closed)).map(line)).toEqual(expected);
  });

  it('leaves out sections without rows', () => {
    expect(listSections([goal('a')], new Map(), [], false).map((section) => section.key)).toEqual(['active']);
  });
});

describe('unlinkedPlans', () => {
  it('keeps plans no live link names, by day, same-day plans in answer order', () => {
    const plans = [plan('1', { plan_date: '2026-03-12' }), plan('2', { plan_date: '2026-03-10' }), plan('3', { plan_date: '2026-03-12' }), plan('4'), plan('5')];
    const links = new Map([['g', [link('L1', 'plan', '4'), link('L2', 'plan', '5', { missing: true })]]]);
    expect(unlinkedPlans(plans, links).map((item) => item.id)).toEqual(['2', '5', '1', '3']);
  });
});

describe('goalInsight', () => {
  it('counts goals, active ones, goals fed by a live link and the mean progress of the active', () => {
    const goals = [
      goal('1', { progress: { ratio: 0.4, display: '', achieved: false } }),
      goal('2', { progress: { ratio: 0.61, display: '', achieved: false } }),
      goal('3', { status: 'achieved', progress: { ratio: 1, display: '', achieved: true } }),
    ];
    const links = new Map([['1', [link('L', 'habit', 'h')]], ['3', [link('M', 'habit', 'h', { missing: true })]]]);
    expect(goalInsight(goals, links)).toEqual({ total: 3, active: 2, linked: 1, linksUnknown: 0, average: 51 });
    expect(goalInsight(goals, links, new Set(['2']))).toMatchObject({ linked: 1, linksUnknown: 1 });
    expect(goalInsight([goal('x', { status: 'expired' })], new Map()).average).toBe(0);
  });
});

describe('stored settings', () => {
  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it.each([
    ['list', 'list'],
    ['LIST', 'map'],
    ['grid', 'map'],
    [null, 'map'],
  ])('view %j opens %s', (stored, view) => {
    if (stored !== null) localStorage.setItem(VIEW_KEY, stored);
    expect(readView()).toBe(view);
  });

  it.each([
    ['1', true],
    ['0', false],
    ['true', false],
    [null, false],
  ])('hide-done %j reads %s', (stored, hide) => {
    if (stored !== null) localStorage.setItem(HIDE_DONE_KEY, stored);
    expect(readHideDone()).toBe(hide);
  });

  it('reads defaults and ignores writes when storage fails', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    expect(readView()).toBe('map');
    expect(readHideDone()).toBe(false);
    expect(() => writeView('list')).not.toThrow();
  });
});
