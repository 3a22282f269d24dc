import { useState } from 'react';
import { type MoodValue, type Note, noteApi, type NoteBody, TEXT_LIMITS } from '../../core/api';
import { ChipChoice, ConfirmModal, Field, LimitedInput, toastError, toastSuccess, useServiceDay } from '../../core/ui';
import { addDays, laterDay, textLimitProblem, wordCount } from '../../core/utils';
import { hasFixedTitle, MOODS, NOTE_CONTENT_MAX } from '../dayRecordRules';
import { BottomSheet, useDiscardGuard } from '../plans/BottomSheet';
import { DatePicker } from '../../core/ui/DatePicker';
import { codePointCount, cutCodePoints } from '../plans/planKit';
import type { NoteEditTarget } from './noteView';

export const NOTE_TITLE_MAX = TEXT_LIMITS.notes.title;
export const NOTE_DATE_BACK_DAYS = 3650;

export interface NoteForm {
  content: string;
  title: string;
  /** 0 for no mood. */
  mood: number;
  date: string;
}

const EMPTY_FORM: NoteForm = { content: '', title: '', mood: 0, date: '' };

export function noteFormOf(target: NoteEditTarget | null): NoteForm {
  if (target?.kind !== 'edit') return EMPTY_FORM;
  const { note } = target;
  return {
    content: note.content,
    title: hasFixedTitle(note) ? (note.title as string) : '',
    mood: note.mood ?? 0,
    date: note.note_date,
  };
}

const isBlankForm = (form: NoteForm) => !form.content.trim() && !form.title.trim() && form.mood === 0 && !form.date;

const sameForm = (a: NoteForm, b: NoteForm) =>
  a.content === b.content && a.title === b.title && a.mood === b.mood && a.date === b.date;

/** Typed changes that closing would throw away: the form moved from where it opened and holds something. */
export function hasUnsavedNote(form: NoteForm, target: NoteEditTarget | null): boolean {
  return !sameForm(form, noteFormOf(target)) && !isBlankForm(form);
}

export function noteBody(form: NoteForm, content: string): NoteBody {
  return {
    content,
    title: form.title.trim() || null,
    mood: form.mood === 0 ? null : (form.mood as MoodValue),
    note_date: form.date || null,
  };
}

const MOOD_OPTIONS = [
  { value: '0', label: '无心情' },
  ...MOODS.map((mood) => ({ value: String(mood.value), label: `${mood.emoji} ${mood.label}` })),
];

interface NoteEditorProps {
  target: NoteEditTarget | null;
  /** The service's day; may be empty. */
  today: string;
  onClose: () => void;
  onSaved: (note: Note) => void;
}

/** Writes a new note or edits one; a body over the limit is cut only after the user agrees. */
export function NoteEditor({ target, today: givenDay, onClose, onSaved }: NoteEditorProps) {
  // A page left open over the service's midnight offers the service's new day.
  const serviceDay = useServiceDay();
  const today = givenDay && laterDay(givenDay, serviceDay);
  const [form, setForm] = useState<NoteForm>(() => noteFormOf(target));
  const [saving, setSaving] = useState(false);
  const [overLimit, setOverLimit] = useState<{ cut: string; count: number } | null>(null);
  const [shownTarget, setShownTarget] = useState(target);
  if (shownTarget !== target) {
    setShownTarget(target);
    setForm(noteFormOf(target));
    setSaving(false);
    setOverLimit(null);
  }
  const guard = useDiscardGuard(hasUnsavedNote(form, target), onClose);
  if (!target) return null;

  const editing = target.kind === 'edit';
  // A title pasted over its limit stays whole; this says what to remove until it fits.
  const titleLimit = { label: '标题', text: form.title, max: NOTE_TITLE_MAX };
  const titleTooLong = textLimitProblem([titleLimit]);
  const set = (patch: Partial<NoteForm>) => setForm((current) => ({ ...current, ...patch }));

  const save = async (content: string) => {
    if (saving) return;
    setSaving(true);
    try {
      const body = noteBody(form, content);
      const note = editing ? await noteApi.update<Note>(target.note.id, body) : await noteApi.create<Note>(body);
      toastSuccess(editing ? '已保存' : '已记录');
      onSaved(note);
    } catch (failure) {
      toastError(failure);
    } finally {
      setSaving(false);
    }
  };

  const submit = () => {
    const content = form.content.trim();
    if (!content || saving || titleTooLong) return;
    if (codePointCount(content) > NOTE_CONTENT_MAX) {
      setOverLimit({ cut: cutCodePoints(content, NOTE_CONTENT_MAX), count: codePointCount(form.content) });
      return;
    }
    void save(content);
  };

  return (
    <>
      <BottomSheet label={editing ? '编辑笔记' : '新建笔记'} className="note-editor" onClose={guard.requestClose}>
        <div className="sheet-head">
          <div className="sheet-head__text">
            <div className="sheet-head__title">{editing ? '编辑笔记' : '新建笔记'}</div>
            {editing && <div className="sheet-head__sub">改动点「保存」才生效</div>}
          </div>
        </div>
        <div className="sheet-field">
          <textarea
            className="field"
            rows={6}
            value={form.content}
            placeholder="记一笔…"
            aria-label="正文"
            onChange={(event) => set({ content: event.target.value })}
          />
          <span className="sheet-field__count">
            {`${wordCount(form.content)} 字 · ${codePointCount(form.content)}/${NOTE_CONTENT_MAX}`}
          </span>
        </div>
        <div className="sheet-field">
          <LimitedInput
            limit={titleLimit}
            placeholder="标题（可选，留空自动取正文前 50 字）"
            onChange={(title) => set({ title })}
          />
          {titleTooLong && <span className="form-error">{titleTooLong}</span>}
          {editing && !form.title.trim() && (
            <span className="sheet-field__hint muted">当前标题由正文自动生成，随正文更新；填写后将固定为你写的内容</span>
          )}
        </div>
        <ChipChoice options={MOOD_OPTIONS} value={String(form.mood)} onChange={(mood) => set({ mood: Number(mood) })} />
        <Field label="归属日" hint={editing ? `可挪到别的过去日（最多 ${NOTE_DATE_BACK_DAYS / 365} 年）` : '留空 = 今天'}>
          <DatePicker
            value={form.date}
            today={today}
            max={today || undefined}
            min={today ? addDays(today, -NOTE_DATE_BACK_DAYS) : undefined}
            placeholder="留空 = 今天"
            ariaLabel="归属日"
            onChange={(date) => set({ date })}
          />
        </Field>
        <div className="modal-actions">
          <span className="modal-actions__gap" />
          <button type="button" className="btn" disabled={saving} onClick={onClose}>
            取消
          </button>
          <button type="button" className="btn primary" disabled={saving || !form.content.trim() || titleTooLong !== ''} onClick={submit}>
            {editing ? '保存' : '记下'}
          </button>
        </div>
      </BottomSheet>
      <ConfirmModal
        open={overLimit !== null}
        title={`正文超过 ${NOTE_CONTENT_MAX} 字`}
        content={
          overLimit &&
          `当前共 ${overLimit.count} 字，超出 ${overLimit.count - NOTE_CONTENT_MAX} 字。保存会只保留前 ${NOTE_CONTENT_MAX} 字，超出部分不会写入。要截断保存吗？`
        }
        confirmText="截断保存"
        cancelText="返回修改"
        busy={saving}
        onConfirm={() => {
          const cut = overLimit?.cut ?? '';
          setOverLimit(null);
          void save(cut);
        }}
        onClose={() => setOverLimit(null)}
      />
      {guard.confirm}
    </>
  );
}
