import { describe, expect, it, vi } from 'vitest';
import { mapMenuTarget, menuHeading, menuItems, menuPlace, type MenuActions } from './nodeMenu';
import { goal, link, plan } from '../testing/goals';

const actions = (): MenuActions => ({
  editGoal: vi.fn(),
  splitGoal: vi.fn(),
  createPlan: vi.fn(),
  unparent: vi.fn(),
  editPlan: vi.fn(),
  unlink: vi.fn(),
});
const summary = (items: ReturnType<typeof menuItems>) => items.map((item) => `${item.key}:${item.label}${item.danger ? '!' : ''}`);

describe('menuItems', () => {
  it.each([
    ['root goal', { kind: 'goal', goal: goal('1') }, ['detail:查看详情', 'split:目标拆分', 'create-plan:创建计划']],
    ['sub-goal', { kind: 'goal', goal: goal('2', { parent_id: '1' }) }, ['detail:查看详情', 'split:目标拆分', 'create-plan:创建计划', 'unparent:取消拆解!']],
    ['plan', { kind: 'plan', planId: '5', title: 'x' }, ['detail:查看详情']],
    ['plan link', { kind: 'link', goalId: '1', link: link('L', 'plan', '5') }, ['detail:查看详情', 'unlink:解除关联!']],
    ['habit link', { kind: 'link', goalId: '1', link: link('L', 'habit', '5') }, ['unlink:解除关联!']],
  ] as const)('%s', (_name, target, expected) => {
    expect(summary(menuItems(target as Parameters<typeof menuItems>[0], actions()))).toEqual(expected);
  });

  it('a plan link\'s detail opens the linked plan by id', () => {
    const handlers = actions();
    menuItems({ kind: 'link', goalId: '1', link: link('L', 'plan', 5 as unknown as string) }, handlers)[0].onSelect();
    expect(handlers.editPlan).toHaveBeenCalledWith('5');
  });
});

describe('menuHeading', () => {
  it.each([
    [{ kind: 'goal', goal: goal('1', { title: '跑步' }) }, { title: '跑步', kindLabel: '目标' }],
    [{ kind: 'plan', planId: '1', title: '买书' }, { title: '买书', kindLabel: '计划' }],
    [{ kind: 'link', goalId: '1', link: link('L', 'countdown', '2', { title: '' }) }, { title: '未命名', kindLabel: '倒计时' }],
  ] as const)('%j', (target, expected) => {
    expect(menuHeading(target as Parameters<typeof menuHeading>[0])).toEqual(expected);
  });
});

describe('mapMenuTarget', () => {
  const goals = [goal('1'), goal('2')];
  const links = new Map([
    ['1', [link('L1', 'plan', '8', { title: '' })]],
    ['2', [link('L2', 'plan', '8', { title: '旧计划' })]],
  ]);
  it.each([
    ['a listed goal', '2', 'goal', { kind: 'goal', goal: goals[1] }],
    ['a goal no longer listed', '9', 'goal', null],
    ['an open plan', 'plan:7', 'plan', { kind: 'plan', planId: '7', title: '计划7', plan: plan('7') }],
    ['a linked plan no longer open: first non-empty link title', 'plan:8', 'plan', { kind: 'plan', planId: '8', title: '旧计划' }],
    ['an unknown plan', 'plan:9', 'plan', { kind: 'plan', planId: '9', title: '计划' }],
    ['a plan kind without the prefix', '7', 'plan', null],
  ] as const)('%s', (_name, id, kind, expected) => {
    expect(mapMenuTarget(id, kind, goals, [plan('7')], links)).toEqual(expected);
  });
});

describe('menuPlace', () => {
  it.each([
    [100, 100, 3, { left: 100, top: 100 }],
    [1280, 800, 4, { left: 1280 - 176 - 8, top: 800 - (4 * 38 + 12) - 8 }],
    [0, 0, 1, { left: 8, top: 8 }],
  ])('at %s,%s with %s items', (x, y, count, expected) => {
    expect(menuPlace(x, y, count, { width: 1280, height: 800 })).toEqual(expected);
  });
});
