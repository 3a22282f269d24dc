import type { Streak } from './dayRecords';
import type { RecordId } from './types';

/*
 * The personal records of the "我的" page as the service sends and takes them:
 * wishes, habits with their cadence, countdowns and categories, and the island
 * status a mobile shell reports. Days are YYYY-MM-DD texts; colours are "#rrggbb"
 * from a palette, null meaning the default look. Answers may carry more fields.
 */

export interface Wish {
  id: RecordId;
  /** 1 to 100 characters. */
  title: string;
  /** Up to 500 characters. */
  note: string | null;
  /** null = the primary colour. */
  color: string | null;
  /** The goal this wish became; null while it is not upgraded. Set by the service. */
  upgraded_to: RecordId | null;
}

/** Create and update alike; all three members are always sent. */
export interface WishBody {
  title: string;
  note: string | null;
  color: string | null;
}

export type FrequencyType = 'daily' | 'weekly' | 'interval';

/** The cadence fields shared by a habit's schedule and a habit template. */
export interface ScheduleFields {
  frequency_type: FrequencyType;
  /** At least 1: the amount that completes a day. */
  target_count: number;
  /** 1 to 20 characters; null = a check-in alone completes the day. */
  unit: string | null;
  /** Weekly only: Monday = 1 ... Sunday = 7, ascending, no repeats; null otherwise. */
  days_of_week: number[] | null;
  /** Interval only: 1 to 365; null otherwise. */
  interval_days: number | null;
}

/** A habit's cadence. In answers `effective_from` may be missing. */
export interface HabitSchedule extends ScheduleFields {
  /** Sent only: the local day of the request, from which the cadence applies. */
  effective_from?: string;
}

/** Habit categories in display order. */
export const HABIT_CATEGORY_KEYS = ['reading', 'fitness', 'health', 'mindfulness', 'finance', 'learning', 'custom'] as const;

export type HabitCategoryKey = (typeof HABIT_CATEGORY_KEYS)[number];

export interface Habit {
  id: RecordId;
  /** 1 to 80 characters. */
  name: string;
  /** An emoji; read as "🌱" when absent. */
  icon?: string | null;
  /** Read as the palette's first colour when absent. */
  color?: string | null;
  /** One of `HabitCategoryKey`; read as "custom" when absent. */
  category?: string | null;
  /** false = paused: no part in the day's check-ins. */
  active: boolean;
  /** null = the default cadence. */
  schedule: HabitSchedule | null;
  /** Absent = no streak (0). */
  streak?: Streak | null;
}

/** One of 0, 7, 30, 3650 days. */
export type RemindDays = 0 | 7 | 30 | 3650;

export interface Countdown {
  id: RecordId;
  /** 1 to 100 characters. */
  title: string;
  /** Up to 500 characters. */
  note: string | null;
  target_date: string;
  repeat_yearly: boolean;
  /** Always false when `repeat_yearly` is false. */
  lunar: boolean;
  /** Read as 7 when absent. */
  remind_days?: RemindDays | number | null;
  /** An emoji; read as "⏳" when absent. */
  icon?: string | null;
  /** null = no tint. */
  color: string | null;
  /** Whole days to the occurrence shown: 0 = today, negative = days past. */
  days_left: number;
  /** The occurrence the row shows. */
  next_date: string;
}

/** Create and update alike; every member is sent. */
export interface CountdownBody {
  title: string;
  icon: string;
  color: string | null;
  note: string | null;
  target_date: string;
  repeat_yearly: boolean;
  lunar: boolean;
  remind_days: RemindDays;
}

export interface Category {
  id: RecordId;
  /** 1 to 50 characters. */
  name: string;
  /** Up to 200 characters. */
  note: string | null;
  /** null = the default category colour. */
  color: string | null;
  /** null = the default category icon. */
  icon: string | null;
  /** How many records belong to the category. */
  member_count: number;
}

/** Create and update alike; every member is sent. */
export interface CategoryBody {
  name: string;
  color: string | null;
  icon: string | null;
  note: string | null;
}

/** `island_status` of a shell that has the island; never produced by the desktop shell. */
export interface IslandStatus {
  supportIsland: boolean;
  /** 0 不支持, 1 OS1 焦点通知, 2 OS2 焦点通知, 3 OS3 超级岛; other values show as the number. */
  protocol: number;
  canShowFocus: boolean;
  notificationsEnabled: boolean;
  running: boolean;
  remainingSec: number;
}
