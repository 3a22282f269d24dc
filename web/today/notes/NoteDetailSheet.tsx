/** The check-in and note sheets shared by the home page and the "我的" page. */
export { CheckInSheet, CHECKIN_UNDO_TEXTS, checkInSubtitle } from './CheckInSheet';
export { NoteEditor, NOTE_TITLE_MAX, NOTE_DATE_BACK_DAYS } from './NoteEditor';
export { NoteDetail } from './NoteDetail';
export { noteView, editTarget, NOTE_EXCERPT_LEN } from './noteView';
export type { NoteView, NoteEditTarget } from './noteView';
