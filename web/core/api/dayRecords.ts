import type { RecordId } from './types';

/**
 * Records of the day view, plans, habit check-ins, notes and focus sessions as the
 * service sends and takes them. Days are YYYY-MM-DD texts and compare as texts.
 */

/** Importance and urgency: 1 low, 2 medium, 3 high; null = not set. */
export type Grade = 1 | 2 | 3;
export type MoodValue = 1 | 2 | 3 | 4 | 5;

export interface Plan {
  id: RecordId;
  title: string;
  note: string | null;
  plan_date: string;
  sort_order: number;
  done: boolean;
  in_progress: boolean;
  progress: string | null;
  mood: MoodValue | null;
  summary: string | null;
  color: string | null;
  importance: Grade | null;
  urgency: Grade | null;
}

/** POST /plans; `plan_date` is left out when the form's day is empty. */
export interface PlanCreateBody {
  title: string;
  note: string | null;
  plan_date?: string;
  importance: Grade | null;
  urgency: Grade | null;
  color: string | null;
}

/** PATCH /plans/{id}: any subset; `started` sets or ends the in-progress mark. */
export interface PlanChanges {
  title?: string;
  note?: string | null;
  plan_date?: string;
  importance?: Grade | null;
  urgency?: Grade | null;
  color?: string | null;
  done?: boolean;
  mood?: MoodValue | null;
  summary?: string | null;
  progress?: string | null;
  started?: boolean;
}

export interface Streak {
  current_streak: number;
}

export interface TodayHabit {
  id: RecordId;
  name: string;
  /** An emoji. */
  icon: string;
  /** May be missing: read as 0. */
  streak?: Streak | null;
}

export interface TodayHabitItem {
  habit: TodayHabit;
  done_today: boolean;
  required_today: boolean;
  /** Unit of a counted habit; null = plain done / not done. */
  unit: string | null;
  target_count: number;
  current_value: number | null;
  mood: MoodValue | null;
  note: string | null;
}

export interface Note {
  id: RecordId;
  content: string;
  title: string | null;
  /** True when the service derived `title` from the body. */
  title_auto: boolean;
  mood: MoodValue | null;
  note_date: string;
  /** HH:MM, 24-hour clock. */
  time_hhmm: string;
  word_count?: number;
  /** "ai" marks a note written by the service's assistant. */
  source?: string;
}

/** Create and change alike; `note_date` null = the service's today. */
export interface NoteBody {
  content: string;
  title: string | null;
  mood: MoodValue | null;
  note_date: string | null;
}

export interface TodayView {
  today: string;
  items: TodayHabitItem[];
  done_count: number;
  required_count: number;
  plans: Plan[];
  plans_done_count: number;
  plans_total_count: number;
  overdue_plans: Plan[];
  notes: Note[];
  notes_today_count: number;
  focus_today_minutes: number;
  focus_today_count: number;
  focus_today_completed: number;
}

/** POST /habits/{id}/check-ins. */
export interface CheckInBody {
  value: number;
  mood: MoodValue;
  note: string | null;
}

export interface CheckIn {
  /** The service's day the check-in was filed under; older services leave it out. */
  day?: string;
  value: number;
  mood: MoodValue | null;
  note: string | null;
  target_met: boolean;
}

export interface CheckInResult {
  check_in: CheckIn;
  streak: Streak;
}

/** Answer of undoing today's check-in. */
export interface CheckInUndoResult {
  streak: Streak;
}

/** A saved focus period; `started_at` is a server timestamp (UTC when it has no zone). */
export interface FocusSession {
  id: RecordId;
  planned_minutes: number;
  actual_seconds: number;
  started_at: string;
  completed: boolean;
  title: string | null;
  /** The target's ids, when the service lists them. */
  habit_id?: RecordId | null;
  plan_id?: RecordId | null;
}

/** POST /focus-sessions: at most one of `habit_id`, `plan_id` and `title`. */
export interface FocusSessionBody {
  planned_minutes: number;
  actual_seconds: number;
  /** ISO 8601 in UTC with milliseconds and "Z". */
  started_at: string;
  completed: boolean;
  sound: null;
  habit_id?: RecordId;
  plan_id?: RecordId;
  title?: string;
}
