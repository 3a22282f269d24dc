/** The period statistics of GET /stats (`statsApi.view`). */

/** One day of a bucket; a day with `required` 0 asks nothing and every chart skips it. */
export interface StatsDay {
  date: string;
  /** Monday = 1 … Sunday = 7. */
  weekday: number;
  required: number;
  /** Percent, 0..100. */
  rate: number;
}

/** Per-habit figures of a bucket; several entries may share a category. */
export interface StatsHabitEntry {
  category: string;
  done: number;
  required: number;
}

/** One period unit (day, week or month) of the answer. */
export interface StatsBucket {
  /** The period's label as the service writes it. */
  label: string;
  done: number;
  /** Percent, 0..100. */
  rate: number;
  habits: StatsHabitEntry[];
  days: StatsDay[];
}

export interface StatsSummary {
  total_done: number;
  /** Percent, 0..100, shown as sent. */
  total_rate: number;
  perfect_days: number;
  best_streak: number;
  total_current_streak: number;
  habit_count: number;
  /** 0 means nothing was required in the range. */
  total_required: number;
}

export interface Stats {
  range_start: string;
  range_end: string;
  summary: StatsSummary;
  /** Newest first: `buckets[0]` is the current period. */
  buckets: StatsBucket[];
}
