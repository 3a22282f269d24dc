import type { Plan } from '../core/api';

/** A plan record for tests: open, ungraded, on the given day. */
export const makePlan = (over: Partial<Plan> = {}): Plan => ({
  id: 1,
  title: '写周报',
  note: null,
  plan_date: '2024-03-13',
  sort_order: 0,
  done: false,
  in_progress: false,
  progress: null,
  mood: null,
  summary: null,
  color: null,
  importance: null,
  urgency: null,
  ...over,
});
