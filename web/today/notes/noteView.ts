import { truncate, wordCount } from '../../core/utils';
import type { Note } from '../../core/api';
import { hasFixedTitle, type Mood, moodByValue } from '../dayRecordRules';

/** Code points of a note's body shown as its title when it has no fixed one. */
export const NOTE_EXCERPT_LEN = 50;

/** What the editor is opened on; null means closed. */
export type NoteEditTarget = { kind: 'new' } | { kind: 'edit'; note: Note };

export const editTarget = (note: Note): NoteEditTarget => ({ kind: 'edit', note });

/** The texts every note list shows for a note. */
export interface NoteView {
  id: Note['id'];
  timeText: string;
  mood: Mood | null;
  titleText: string;
  bodyText: string;
  expandable: boolean;
  expanded: boolean;
  isAi: boolean;
  wordText: string;
}

export function noteView(note: Note, expanded: boolean): NoteView {
  const fixed = hasFixedTitle(note);
  const titleText = fixed ? (note.title as string) : expanded ? note.content : truncate(note.content, NOTE_EXCERPT_LEN);
  return {
    id: note.id,
    timeText: note.time_hhmm,
    mood: moodByValue(note.mood),
    titleText,
    bodyText: fixed && expanded ? note.content : '',
    expandable: fixed || Array.from(note.content).length > NOTE_EXCERPT_LEN,
    expanded,
    isAi: note.source === 'ai',
    wordText: `${note.word_count ?? wordCount(note.content)} 字`,
  };
}
