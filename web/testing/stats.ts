/* Small record builders for the chart pages' tests. */
import { makePlan } from './plans';
import type { FocusSession, Note, Plan, Stats, StatsBucket, StatsDay } from '../core/api';

export const day = (date: string, weekday: number, required: number, rate: number): StatsDay => ({ date, weekday, required, rate });

export const bucket = (fields: Partial<StatsBucket> = {}): StatsBucket => ({ label: '03-04', done: 0, rate: 0, habits: [], days: [], ...fields });

export function stats(fields: Partial<Stats> = {}, summary: Partial<Stats['summary']> = {}): Stats {
  return {
    range_start: '2024-03-04',
    range_end: '2024-03-10',
    summary: {
      total_done: 0,
      total_rate: 0,
      perfect_days: 0,
      best_streak: 0,
      total_current_streak: 0,
      habit_count: 0,
      total_required: 5,
      ...summary,
    },
    buckets: [bucket()],
    ...fields,
  };
}

let nextId = 1;

export const plan = (fields: Partial<Plan> = {}): Plan =>
  makePlan({ id: nextId++, title: '计划', plan_date: '2024-03-05', ...fields });

export const note = (fields: Partial<Note> = {}): Note => ({
  id: nextId++,
  content: '',
  title: null,
  title_auto: false,
  mood: null,
  note_date: '2024-03-05',
  time_hhmm: '09:00',
  ...fields,
});

export const focus = (fields: Partial<FocusSession> = {}): FocusSession => ({
  id: nextId++,
  planned_minutes: 25,
  actual_seconds: 1500,
  started_at: '2024-03-05T01:00:00.000Z',
  completed: true,
  title: null,
  ...fields,
});
