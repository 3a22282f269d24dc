import { useState } from 'react';
import type { TodayHabitItem } from '../../core/api';
import { isOverLimit } from '../../core/utils';
import { CHECKIN_SUMMARY_MAX, normalizeMood } from '../dayRecordRules';
import { BottomSheet, CountedTextArea, MoodChips, SheetHead, UndoConfirm, useDiscardGuard } from '../plans/BottomSheet';
import { clearDraft, loadDraft, saveDraft } from '../plans/drafts';
import { optionalText } from '../plans/planKit';

export const CHECKIN_UNDO_TEXTS = {
  undo: '撤销这次打卡',
  undoTitle: '撤销今天的打卡？',
  undoContent: '今天的心情与总结会一起清除，连击也会随之回落。',
  undoConfirm: '仍要撤销',
  undoCancel: '再想想',
} as const;

export function checkInSubtitle(item: TodayHabitItem): string {
  if (item.done_today) return '今天已打卡 · 可修改心情与总结';
  if (item.required_today) return '记录今天这一步';
  return '今天不要求打卡 · 做了也可记一笔';
}

export const habitItemKey = (item: TodayHabitItem) => `habit:${item.habit.id}`;

interface CheckInSheetProps {
  open: boolean;
  item: TodayHabitItem | null;
  busy: boolean;
  onClose: () => void;
  onSubmit: (values: { mood: number; note: string | null }) => void;
  onUndo?: () => void;
  focusable?: boolean;
  onFocus?: () => void;
}

export function CheckInSheet(props: CheckInSheetProps) {
  if (!props.open || !props.item) return null;
  return <OpenCheckInSheet {...props} item={props.item} />;
}

interface CheckInForm {
  mood: number;
  summary: string;
}

function draftOf(item: TodayHabitItem): CheckInForm {
  const draft = loadDraft(habitItemKey(item), { mood: item.mood, summary: item.note });
  return { mood: normalizeMood(draft.mood), summary: draft.summary };
}

/** What closing would throw away: another mood, or a summary typed since the sheet opened. */
export function hasUnsavedCheckIn(form: CheckInForm, opened: CheckInForm): boolean {
  return form.mood !== opened.mood || (form.summary !== opened.summary && form.summary.trim() !== '');
}

function OpenCheckInSheet({ item, busy, onClose, onSubmit, onUndo, focusable = false, onFocus }: CheckInSheetProps & { item: TodayHabitItem }) {
  const [opened, setOpened] = useState(() => draftOf(item));
  const [form, setForm] = useState(opened);
  const [confirmingUndo, setConfirmingUndo] = useState(false);
  const [shownItem, setShownItem] = useState(item);
  if (shownItem !== item) {
    const fresh = draftOf(item);
    setShownItem(item);
    setOpened(fresh);
    setForm(fresh);
    setConfirmingUndo(false);
  }

  const itemKey = habitItemKey(item);
  const base = { mood: item.mood, summary: item.note };
  const name = item.habit.name;
  // Discarding puts the draft back as the sheet found it.
  const discard = () => {
    if (opened.mood === normalizeMood(base.mood) && opened.summary === (base.summary ?? '')) clearDraft(itemKey);
    else saveDraft(itemKey, opened, base);
    onClose();
  };
  const guard = useDiscardGuard(hasUnsavedCheckIn(form, opened), discard);
  const close = () => {
    if (!busy) guard.requestClose();
  };
  const chooseMood = (mood: number) => {
    setForm((current) => ({ ...current, mood }));
    saveDraft(itemKey, { mood, summary: form.summary }, base);
  };
  const typeSummary = (summary: string) => {
    setForm((current) => ({ ...current, summary }));
    saveDraft(itemKey, { mood: form.mood, summary }, base);
  };
  const tooLong = isOverLimit(form.summary, CHECKIN_SUMMARY_MAX);
  const submit = () => {
    if (busy || tooLong) return;
    onSubmit({ mood: form.mood, note: optionalText(form.summary, CHECKIN_SUMMARY_MAX) });
  };

  return (
    <>
      <BottomSheet label={`为「${name}」打卡`} className="checkin-sheet" onClose={close}>
        <SheetHead icon={item.habit.icon} title={name} sub={checkInSubtitle(item)}>
          {focusable && onFocus && (
            <button type="button" className="btn sm" aria-label={`为「${name}」开始专注`} disabled={busy} onClick={onFocus}>
              专注
            </button>
          )}
        </SheetHead>
        <div className="sheet-field__label">此刻的心情</div>
        <MoodChips value={form.mood} disabled={busy} onChange={chooseMood} />
        <CountedTextArea
          label="写一句总结（选填）"
          name="总结"
          value={form.summary}
          rows={3}
          max={CHECKIN_SUMMARY_MAX}
          placeholder="今天的这一步，感觉如何？"
          disabled={busy}
          onChange={typeSummary}
        />
        <div className="modal-actions">
          <span className="modal-actions__gap" />
          <button type="button" className="btn" disabled={busy} onClick={onClose}>
            取消
          </button>
          <button type="button" className="btn primary" disabled={busy || tooLong} onClick={submit}>
            {busy ? '保存中…' : item.done_today ? '保存' : '打卡'}
          </button>
        </div>
        {item.done_today && onUndo && (
          <button type="button" className="sheet-soft" disabled={busy} onClick={() => setConfirmingUndo(true)}>
            {CHECKIN_UNDO_TEXTS.undo}
          </button>
        )}
      </BottomSheet>
      <UndoConfirm open={confirmingUndo} texts={CHECKIN_UNDO_TEXTS} onClose={() => setConfirmingUndo(false)} onUndo={onUndo} />
      {guard.confirm}
    </>
  );
}
