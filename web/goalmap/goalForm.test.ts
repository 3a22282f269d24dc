import { describe, expect, it } from 'vitest';
import {
  eligibleParents,
  goalBody,
  goalValues,
  newGoalValues,
  offeredCandidates,
  placeUnitList,
  unitsMatch,
  validateGoalForm,
  type GoalFormValues,
  type LinkCandidate,
} from './goalForm';
import { goal, link } from '../testing/goals';

const values = (changes: Partial<GoalFormValues>): GoalFormValues => ({ ...newGoalValues('2026-03-10', null), title: '跑步', ...changes });

describe('goal form values', () => {
  it('defaults a new goal to rollup, a target day 30 days on and the preset parent', () => {
    expect(newGoalValues('2026-03-10', goal('P'))).toEqual({
      goalType: 'rollup',
      title: '',
      note: '',
      unit: '',
      targetValue: '',
      deadline: '2026-04-09',
      deadlineIsLunar: false,
      startDate: '2026-03-10',
      direction: 'up',
      color: '',
      parentId: 'P',
    });
  });

  it.each([
    [500, '500'],
    [0.5, '0.5'],
    [0, ''],
    [null, ''],
    [undefined, ''],
  ])('reads target %s as the field text %j', (target, text) => {
    expect(goalValues(goal('1', { target_value: target })).targetValue).toBe(text);
  });

  it('reads absent fields of an existing goal as empty', () => {
    const read = goalValues(goal('1', { goal_type: 'metric', parent_id: 7 as unknown as string, direction: null }));
    expect(read).toMatchObject({ goalType: 'metric', note: '', unit: '', deadline: '', startDate: '', color: '', parentId: '7', direction: 'up' });
  });
});

describe('validateGoalForm', () => {
  it.each([
    ['blank title', { title: '  ' }, '给目标起个名字吧'],
    ['rollup with a name only', {}, ''],
    ['milestone without day', { goalType: 'milestone', deadline: '' }, '选一个目标日'],
    ['milestone with day', { goalType: 'milestone' }, ''],
    ['cumulative with a unit of spaces', { goalType: 'cumulative', unit: '  ', targetValue: '5' }, '填一个单位（如 km、min、kg）'],
    ['cumulative target 0', { goalType: 'cumulative', unit: 'km', targetValue: '0' }, '目标值要大于 0'],
    ['metric target -1', { goalType: 'metric', unit: 'kg', targetValue: '-1' }, '目标值要大于 0'],
    ['metric empty target', { goalType: 'metric', unit: 'kg', targetValue: '' }, '目标值要大于 0'],
    ['metric target not a number', { goalType: 'metric', unit: 'kg', targetValue: 'abc' }, '目标值要大于 0'],
    ['metric ok', { goalType: 'metric', unit: 'kg', targetValue: '65.5' }, ''],
    ['target at the service limit', { goalType: 'cumulative', unit: 'km', targetValue: '1000000000000' }, ''],
    ['target over the service limit', { goalType: 'metric', unit: 'kg', targetValue: '1e13' }, '目标值最大为 1 万亿'],
    ['title of 100 characters', { title: '跑'.repeat(100) }, ''],
    ['title of 100 characters and outer spaces', { title: ` ${'跑'.repeat(100)} ` }, ''],
    ['title of 100 emoji', { title: '🏃'.repeat(100) }, ''],
    ['title of 200 characters', { title: '跑'.repeat(200) }, '名称最多 100 个字，现在 200 个字，请删掉 100 个字'],
    ['note of 501 characters', { note: '记'.repeat(501) }, '备注最多 500 个字，现在 501 个字，请删掉 1 个字'],
    ['unknown type', { goalType: 'other' }, '先选一种目标形态'],
  ])('%s', (_name, changes, expected) => {
    expect(validateGoalForm(values(changes as Partial<GoalFormValues>))).toBe(expected);
  });
});

describe('goalBody', () => {
  const typed = values({
    title: ' 跑 500 ',
    note: '  ',
    unit: ' km ',
    targetValue: '500',
    deadlineIsLunar: true,
    direction: 'down',
    color: '#3E7C6B',
    parentId: 'P',
    startDate: '',
  });

  it.each([
    ['rollup', { title: '跑 500', note: null, goal_type: 'rollup', color: '#3E7C6B', parent_id: 'P' }],
    ['cumulative', { title: '跑 500', note: null, goal_type: 'cumulative', color: '#3E7C6B', parent_id: 'P', unit: 'km', target_value: 500, start_date: null }],
    ['milestone', { title: '跑 500', note: null, goal_type: 'milestone', color: '#3E7C6B', parent_id: 'P', deadline: '2026-04-09', deadline_is_lunar: true }],
    ['metric', { title: '跑 500', note: null, goal_type: 'metric', color: '#3E7C6B', parent_id: 'P', unit: 'km', target_value: 500, direction: 'down' }],
  ])('%s sends only its own fields', (goalType, expected) => {
    expect(goalBody({ ...typed, goalType })).toEqual(expected);
  });

  it('sends a name-only new goal as rollup with nulls', () => {
    expect(goalBody(values({}))).toEqual({ title: '跑步', note: null, goal_type: 'rollup', color: null, parent_id: null });
  });
});

describe('eligibleParents', () => {
  const goals = [goal('A'), goal('B', { parent_id: 'A' }), goal('C', { parent_id: 'B' }), goal('D'), goal('E', { parent_id: 'D' })];
  const ids = (list: { id: unknown }[]) => list.map((item) => item.id);

  it.each([
    ['creating: every goal', null, ['A', 'B', 'C', 'D', 'E']],
    ['editing A: neither A nor anything below it', goals[0], ['D', 'E']],
    ['editing B', goals[1], ['A', 'D', 'E']],
    ['editing a leaf', goals[4], ['A', 'B', 'C', 'D']],
  ])('%s', (_name, editing, expected) => {
    expect(ids(eligibleParents(goals, editing))).toEqual(expected);
  });

  it('ends on a parent cycle', () => {
    expect(ids(eligibleParents([goal('X', { parent_id: 'Y' }), goal('Y', { parent_id: 'X' }), goal('Z')], goal('X')))).toEqual(['Z']);
  });
});

describe('link candidates', () => {
  const habit = (id: string, unit: string | null): LinkCandidate => ({ kind: 'habit', id, title: id, icon: '🌱', desc: '', unit });

  it.each([
    ['km', 'KM ', true],
    [' Km', 'km', true],
    ['', '', false],
    [null, 'km', false],
    ['kg', 'km', false],
  ])('units %j and %j match: %s', (a, b, expected) => {
    expect(unitsMatch(a, b)).toBe(expected);
  });

  it('offers a cumulative goal only unlinked habits of its unit', () => {
    const cumulative = goal('G', { goal_type: 'cumulative', unit: 'KM ' });
    const offered = offeredCandidates(
      [habit('1', 'km'), habit('2', null), habit('3', 'km'), habit('4', 'kg')],
      cumulative,
      [link('L', 'habit', '3')],
    );
    expect(offered.map((candidate) => candidate.id)).toEqual(['1']);
  });

  it('offers other goals every candidate not yet linked by kind and id', () => {
    const offered = offeredCandidates(
      [habit('1', null), { kind: 'note', id: '1', title: 'n', icon: '📔', desc: '' }],
      goal('G', { goal_type: 'milestone' }),
      [link('L', 'habit', 1 as unknown as string)],
    );
    expect(offered.map((candidate) => candidate.kind)).toEqual(['note']);
  });
});

describe('placeUnitList', () => {
  const viewport = { width: 1000, height: 800 };
  it.each([
    ['below the field, at least 160 wide', { left: 100, top: 100, bottom: 130, width: 120 }, 200, { left: 100, top: 136, width: 160 }],
    ['kept 8 inside the right edge', { left: 950, top: 100, bottom: 130, width: 120 }, 200, { left: 832, top: 136, width: 160 }],
    ['above when too near the bottom', { left: 10, top: 600, bottom: 630, width: 200 }, 300, { left: 10, top: 294, width: 200 }],
    ['limited when it fits neither way', { left: 10, top: 100, bottom: 130, width: 200 }, 700, { left: 10, top: 92, width: 200 }],
  ])('%s', (_name, field, height, expected) => {
    expect(placeUnitList(field, height, viewport)).toEqual(expected);
  });
});
