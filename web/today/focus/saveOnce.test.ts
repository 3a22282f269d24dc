import { describe, expect, it } from 'vitest';
import type { FocusSession, FocusSessionBody } from '../../core/api';
import { isSameSession } from './saveOnce';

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

describe('a saved session counts as the period only when it is the period', () => {
  it.each([
    { name: 'the same start, length and target', saved: {}, body: {}, same: true },
    { name: 'the same start written in another zone', saved: { started_at: '2026-03-14T16:00:05.200+08:00' }, body: {}, same: true },
    { name: 'from a service that keeps whole seconds', saved: { started_at: '2026-03-14T08:00:05' }, body: {}, same: true },
    { name: 'another window\'s period started 400 ms later', saved: { started_at: '2026-03-14T08:00:05.600Z', actual_seconds: 300 }, body: {}, same: false },
    { name: 'a period started 400 ms later with the same length', saved: { started_at: '2026-03-14T08:00:05.600Z' }, body: {}, same: false },
    { name: 'the same whole second but another length', saved: { started_at: '2026-03-14T08:00:05', actual_seconds: 300 }, body: {}, same: false },
    { name: 'another plan', saved: {}, body: { planned_minutes: 30 }, same: false },
    { name: 'completed where the period was not', saved: { completed: true }, body: {}, same: false },
    { name: 'another habit', saved: { habit_id: 8 }, body: {}, same: false },
    { name: 'a plan target where the period had a habit', saved: { habit_id: null, plan_id: 3 }, body: {}, same: false },
    { name: 'a service that lists no target ids', saved: { habit_id: undefined, plan_id: undefined }, body: {}, same: true },
    { name: 'a free period with another title', saved: { habit_id: null, title: '冥想' }, body: { habit_id: undefined, title: '写作' }, same: false },
    { name: 'a free period with its title', saved: { habit_id: null, title: '写作' }, body: { habit_id: undefined, title: '写作' }, same: true },
  ])('$name: $same', ({ saved, body, same }) => {
    expect(isSameSession({ ...SAVED, ...saved }, { ...BODY, ...body })).toBe(same);
  });
});
