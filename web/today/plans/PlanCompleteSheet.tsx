import { useState } from 'react';
import type { Plan } from '../../core/api';
import { isOverLimit } from '../../core/utils';
import { normalizeMood } from '../dayRecordRules';
import { BottomSheet, CountedTextArea, MoodChips, SheetHead, UndoConfirm } from './BottomSheet';
import { loadDraft, saveDraft } from './drafts';
import { PLAN_COMPLETE_TEXTS, PLAN_DONE_TEXTS, PLAN_PROGRESS_MAX, PLAN_TEXT_MAX, normalizeProgress, optionalText } from './planKit';

export interface PlanCompletionValues {
  mood: number;
  summary: string | null;
  /** Present only when the sheet shows the progress field. */
  progress?: string | null;
}

export interface PlanCompleteSheetProps {
  open: boolean;
  plan: Plan | null;
  busy: boolean;
  canStart: boolean;
  onClose: () => void;
  onSubmit: (values: PlanCompletionValues) => void;
  onUndo?: () => void;
  onStart: () => void;
  onSaveProgress: (progress: string | null) => void;
  onStop: () => void;
}

export const planItemKey = (plan: Pick<Plan, 'id'>) => `plan:${plan.id}`;

/** Mood and summary from today's draft when it still fits the plan, progress from the plan. */
function sheetValuesOf(plan: Plan): { mood: number; summary: string; progress: string } {
  const draft = loadDraft(planItemKey(plan), { mood: plan.mood, summary: plan.summary });
  return { mood: normalizeMood(draft.mood), summary: draft.summary, progress: plan.progress ?? '' };
}

export function PlanCompleteSheet(props: PlanCompleteSheetProps) {
  if (!props.open || !props.plan) return null;
  return <OpenPlanCompleteSheet {...props} plan={props.plan} />;
}

function OpenPlanCompleteSheet({
  plan,
  busy,
  canStart,
  onClose,
  onSubmit,
  onUndo,
  onStart,
  onSaveProgress,
  onStop,
}: PlanCompleteSheetProps & { plan: Plan }) {
  const itemKey = planItemKey(plan);
  const base = { mood: plan.mood, summary: plan.summary };
  const [form, setForm] = useState(() => sheetValuesOf(plan));
  const [confirmingUndo, setConfirmingUndo] = useState(false);
  const { mood, summary, progress } = form;

  // Filled again whenever the host hands over another copy of the plan.
  const [shownPlan, setShownPlan] = useState(plan);
  if (shownPlan !== plan) {
    setShownPlan(plan);
    setForm(sheetValuesOf(plan));
    setConfirmingUndo(false);
  }

  const done = plan.done;
  const inProgress = plan.in_progress && !done;
  const progressShown = done || inProgress || progress.trim() !== '';
  const progressSavable = !done && (inProgress || progress.trim() !== '');

  const close = () => {
    if (!busy) onClose();
  };
  const setProgress = (text: string) => setForm((current) => ({ ...current, progress: text }));
  const chooseMood = (value: number) => {
    setForm((current) => ({ ...current, mood: value }));
    saveDraft(itemKey, { mood: value, summary }, base);
  };
  const typeSummary = (text: string) => {
    setForm((current) => ({ ...current, summary: text }));
    saveDraft(itemKey, { mood, summary: text }, base);
  };
  const summaryTooLong = isOverLimit(summary, PLAN_TEXT_MAX);
  const progressTooLong = progressShown && isOverLimit(progress, PLAN_PROGRESS_MAX);
  const submit = () => {
    if (busy || summaryTooLong || progressTooLong) return;
    const values: PlanCompletionValues = { mood, summary: optionalText(summary, PLAN_TEXT_MAX) };
    if (progressShown) values.progress = normalizeProgress(progress);
    onSubmit(values);
  };

  const sheetTitle = done ? PLAN_DONE_TEXTS.title : PLAN_COMPLETE_TEXTS.title;
  const subtitle = done ? PLAN_DONE_TEXTS.title : inProgress ? PLAN_COMPLETE_TEXTS.inProgress : PLAN_COMPLETE_TEXTS.title;

  return (
    <>
      <BottomSheet label={sheetTitle} className="plan-sheet" onClose={close}>
        <SheetHead icon="📌" title={plan.title} sub={subtitle} />
        <div className="sheet-field__label">{PLAN_COMPLETE_TEXTS.moodLabel}</div>
        <MoodChips value={mood} disabled={busy} onChange={chooseMood} />
        <CountedTextArea
          label={PLAN_COMPLETE_TEXTS.summaryLabel}
          name="总结"
          value={summary}
          rows={3}
          max={PLAN_TEXT_MAX}
          placeholder={PLAN_COMPLETE_TEXTS.summaryPlaceholder}
          onChange={typeSummary}
        />
        {progressShown && (
          <CountedTextArea
            label={PLAN_COMPLETE_TEXTS.progressLabel}
            name="进展"
            value={progress}
            rows={2}
            max={PLAN_PROGRESS_MAX}
            placeholder={PLAN_COMPLETE_TEXTS.progressPlaceholder}
            onChange={setProgress}
          />
        )}
        <div className="modal-actions">
          <span className="modal-actions__gap" />
          <button type="button" className="btn" disabled={busy} onClick={onClose}>
            {PLAN_COMPLETE_TEXTS.cancel}
          </button>
          {!done && !progressSavable && canStart && (
            <button type="button" className="btn" disabled={busy} onClick={onStart}>
              {PLAN_COMPLETE_TEXTS.start}
            </button>
          )}
          {progressSavable && (
            <button
              type="button"
              className="btn"
              disabled={busy || progressTooLong}
              onClick={() => onSaveProgress(normalizeProgress(progress))}
            >
              {PLAN_COMPLETE_TEXTS.save}
            </button>
          )}
          <button type="button" className="btn primary" disabled={busy || summaryTooLong || progressTooLong} onClick={submit}>
            {busy ? '保存中…' : done ? PLAN_DONE_TEXTS.confirm : PLAN_COMPLETE_TEXTS.confirm}
          </button>
        </div>
        {done && onUndo && (
          <button type="button" className="sheet-soft" disabled={busy} onClick={() => setConfirmingUndo(true)}>
            {PLAN_DONE_TEXTS.undo}
          </button>
        )}
        {!done && canStart && progressSavable && !inProgress && (
          <button type="button" className="sheet-soft" disabled={busy} onClick={onStart}>
            {PLAN_COMPLETE_TEXTS.start}
          </button>
        )}
        {inProgress && (
          <button type="button" className="sheet-soft" disabled={busy} onClick={onStop}>
            {PLAN_COMPLETE_TEXTS.stop}
          </button>
        )}
      </BottomSheet>
      <UndoConfirm open={confirmingUndo} texts={PLAN_DONE_TEXTS} onClose={() => setConfirmingUndo(false)} onUndo={onUndo} />
    </>
  );
}
