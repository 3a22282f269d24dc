import { RANGE_PRESETS } from '../core/utils';
import type { Note, Wish, WishBody } from '../core/api';
import { optionalText } from './forms';

export interface WishForm {
  title: string;
  note: string;
  /** Empty = the default colour. */
  color: string;
}

export const wishFormFromWish = (wish: Wish | null): WishForm => ({
  title: wish?.title ?? '',
  note: wish?.note ?? '',
  color: wish?.color ?? '',
});

export const wishFormError = (form: WishForm) => (form.title.trim() === '' ? '给它起个名字吧' : null);

export const wishBody = (form: WishForm): WishBody => ({
  title: form.title.trim(),
  note: optionalText(form.note),
  color: form.color || null,
});

export const wishStatusText = (wish: Wish) => (wish.upgraded_to !== null && wish.upgraded_to !== undefined ? '已升级为目标' : '还没定日子');

/** Code points of a note title quoted in the delete confirmation. */
export const NOTE_TITLE_PREVIEW_LEN = 24;
const DEFAULT_NOTE_DAYS = 30;

/** The notes window of `note_days`: one of the range presets written in digits, else 30 days. */
export function noteDays(params: URLSearchParams): number {
  const asked = params.get('note_days');
  return RANGE_PRESETS.find((days) => String(days) === asked) ?? DEFAULT_NOTE_DAYS;
}

/** Notes grouped by day, groups in the order their days first occur, notes in answer order. */
export function notesByDay(notes: Note[]): { day: string; notes: Note[] }[] {
  const groups = new Map<string, Note[]>();
  for (const note of notes) {
    const group = groups.get(note.note_date);
    if (group) group.push(note);
    else groups.set(note.note_date, [note]);
  }
  return [...groups].map(([day, dayNotes]) => ({ day, notes: dayNotes }));
}
