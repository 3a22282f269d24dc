import { TEXT_LIMITS, type MoodValue, type Note } from '../core/api';

/* How the day's records read and what they may hold: the mood table and text limits. */

export interface Mood {
  value: MoodValue;
  emoji: string;
  label: string;
}

export const MOODS: readonly Mood[] = [
  { value: 1, emoji: '😖', label: '煎熬' },
  { value: 2, emoji: '😕', label: '吃力' },
  { value: 3, emoji: '😐', label: '平静' },
  { value: 4, emoji: '🙂', label: '不错' },
  { value: 5, emoji: '😄', label: '超棒' },
];

export const DEFAULT_MOOD: MoodValue = 3;
/** Check-in summaries are cut to this many code points. */
export const CHECKIN_SUMMARY_MAX = TEXT_LIMITS.check_ins.note;
/** Most notes the home page's notes card lists. */
export const TODAY_NOTES_SHOWN = 5;
/** Note bodies: at most this many code points after trimming. */
export const NOTE_CONTENT_MAX = TEXT_LIMITS.notes.content;

/** The mood whose value equals `value` exactly (a digit text finds nothing), else null. */
export function moodByValue(value: unknown): Mood | null {
  return MOODS.find((mood) => mood.value === value) ?? null;
}

/** Any value to a mood value: rounded when numeric and in 1..5, otherwise the default. */
export function normalizeMood(value: unknown): MoodValue {
  const rounded = Math.round(Number(value));
  return (MOODS.find((mood) => mood.value === rounded)?.value ?? DEFAULT_MOOD);
}

/** A note's title counts as fixed only when the user set it, not when the service derived it. */
export function hasFixedTitle(note: Pick<Note, 'title' | 'title_auto'>): boolean {
  return note.title !== null && !note.title_auto;
}
