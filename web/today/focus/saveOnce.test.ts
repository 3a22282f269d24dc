import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FocusSession, FocusSessionBody } from '../../core/api';

const BODY: FocusSessionBody = {
  planned_minutes: 25,
  actual_seconds: 600,
  started_at: '2026-03-14T08:00:05.200Z',
  completed: false,
  sound: null,
  habit_id: 7,
};
const SAVED: FocusSession = {
  id: 's1',
  planned_minutes: 25,
  actual_seconds: 600,
  started_at: '2026-03-14T08:00:05.200Z',
  completed: false,
  title: '阅读',
  habit_id: 7,
  plan_id: null,
};

/** A fresh module: what earlier saves showed of the service is forgotten. */
async function fresh() {
  vi.resetModules();
  const api = await import('../../core/api');
  const mod = await import('./saveOnce');
  return { api, ...mod };
}

beforeEach(() => {
  vi.restoreAllMocks();
});

describe('a saved session counts as the period only when it is the period', () => {
  it.each([
    { name: 'the same start, length and target', saved: {}, body: {}, precision: 1, same: true },
    { name: 'the same start written in another zone', saved: { started_at: '2026-03-14T16:00:05.200+08:00' }, body: {}, precision: 1, same: true },
    { name: 'from a service that keeps whole seconds', saved: { started_at: '2026-03-14T08:00:05' }, body: {}, precision: 1000, same: true },
    { name: 'a whole second from a service that keeps milliseconds', saved: { started_at: '2026-03-14T08:00:05.000Z' }, body: {}, precision: 1, same: false },
    { name: 'another window\'s period started 400 ms later', saved: { started_at: '2026-03-14T08:00:05.600Z', actual_seconds: 300 }, body: {}, precision: 1, same: false },
    { name: 'a period started 400 ms later with the same length', saved: { started_at: '2026-03-14T08:00:05.600Z' }, body: {}, precision: 1, same: false },
    { name: 'the same whole second but another length', saved: { started_at: '2026-03-14T08:00:05', actual_seconds: 300 }, body: {}, precision: 1000, same: false },
    { name: 'another plan', saved: {}, body: { planned_minutes: 30 }, precision: 1, same: false },
    { name: 'completed where the period was not', saved: { completed: true }, body: {}, precision: 1, same: false },
    { name: 'another habit', saved: { habit_id: 8 }, body: {}, precision: 1, same: false },
    { name: 'a plan target where the period had a habit', saved: { habit_id: null, plan_id: 3 }, body: {}, precision: 1, same: false },
    { name: 'a service that lists no target ids', saved: { habit_id: undefined, plan_id: undefined }, body: {}, precision: 1, same: true },
    { name: 'a free period with another title', saved: { habit_id: null, title: '冥想' }, body: { habit_id: undefined, title: '写作' }, precision: 1, same: false },
    { name: 'a free period with its title', saved: { habit_id: null, title: '写作' }, body: { habit_id: undefined, title: '写作' }, precision: 1, same: true },
  ] as const)('$name: $same', async ({ saved, body, precision, same }) => {
    const { isSameSession } = await fresh();
    expect(isSameSession({ ...SAVED, ...saved }, { ...BODY, ...body }, precision)).toBe(same);
  });
});

describe('the service\'s precision comes from its answers, not from one start', () => {
  it.each([
    { name: 'starts written with milliseconds, all whole', listed: ['2026-03-14T08:00:05.000Z'], precision: 1 },
    { name: 'a start with milliseconds among whole seconds', listed: ['2026-03-14T08:00:05', '2026-03-14T07:00:01.250'], precision: 1 },
    { name: 'starts written without a fraction', listed: ['2026-03-14T08:00:05Z', '2026-03-14T07:00:01+08:00'], precision: 1000 },
  ])('$name: $precision ms', async ({ listed, precision }) => {
    const { startPrecision } = await fresh();
    expect(startPrecision(listed.map((started_at) => ({ ...SAVED, started_at })))).toBe(precision);
  });

  it.each([
    { name: 'kept to the millisecond', answered: '2026-03-14T08:00:05.200Z', precision: 1 },
    { name: 'cut to the second', answered: '2026-03-14T08:00:05.000Z', precision: 1000 },
  ])('a save answered with its start $name shows it, whatever the list is written like', async ({ answered, precision }) => {
    const { api, postFocusSession, startPrecision } = await fresh();
    vi.spyOn(api.focusApi, 'create').mockResolvedValue({ ...SAVED, started_at: answered });
    await postFocusSession(BODY);
    expect(startPrecision([{ ...SAVED, started_at: '2026-03-14T09:00:00.000Z' }])).toBe(precision);
    expect(startPrecision([{ ...SAVED, started_at: '2026-03-14T09:00:00Z' }])).toBe(precision);
  });

  it('two windows a part of a second apart: the retry of the later one does not take the earlier one\'s session', async () => {
    const { api, saveFocusOnce } = await fresh();
    const windowB = { ...SAVED, id: 'b', started_at: '2026-03-14T08:00:05.000Z', actual_seconds: 120 };
    vi.spyOn(api.focusApi, 'list').mockResolvedValue({ total_minutes: 2, items: [windowB] });
    const create = vi.spyOn(api.focusApi, 'create').mockImplementation(async (body) => ({ ...SAVED, id: 'a', ...(body as object) }));
    const windowA = { ...BODY, started_at: '2026-03-14T08:00:05.400Z', actual_seconds: 120 };
    expect(await saveFocusOnce(windowA)).toMatchObject({ id: 'a', started_at: windowA.started_at });
    expect(create).toHaveBeenCalledTimes(1);
  });

  it('a landed save from a service that keeps whole seconds is found, not sent again', async () => {
    const { api, saveFocusOnce } = await fresh();
    vi.spyOn(api.focusApi, 'list').mockResolvedValue({ total_minutes: 10, items: [{ ...SAVED, started_at: '2026-03-14T08:00:05' }] });
    const create = vi.spyOn(api.focusApi, 'create');
    expect(await saveFocusOnce(BODY)).toMatchObject({ id: 's1' });
    expect(create).not.toHaveBeenCalled();
  });
});
