/*
 * The plans kit and the note and check-in sheets, for every page that lists,
 * edits or completes plans, takes check-ins or writes notes.
 */
export { PlanFormModal } from './plans/PlanFormModal';
export { PlanCompleteSheet, planItemKey } from './plans/PlanCompleteSheet';
export type { PlanCompletionValues, PlanCompleteSheetProps } from './plans/PlanCompleteSheet';
export { usePlanCompletion } from './plans/usePlanCompletion';
export { loadDraft, saveDraft, clearDraft, DRAFTS_MAX, DRAFTS_STORAGE_KEY } from './plans/drafts';
export type { CompletionDraft, DraftValues } from './plans/drafts';
export {
  GRADE_OPTIONS,
  PLAN_COMPLETE_TEXTS,
  PLAN_DONE_TEXTS,
  PLAN_TEXT_MAX,
  normalizeProgress,
  randomPlanColor,
} from './plans/planKit';
export { PlanRow, PLAN_ROW_PREVIEW_LEN } from './plans/PlanRow';
export { PlansCard } from './plans/PlansCard';
export { OVERDUE_TEXTS, PLAN_STATUS_FILTERS, UPCOMING_DAYS, planOrder, isOverdue } from './plans/plansList';
export * from './notes/NoteDetailSheet';
export { useCheckIn, checkInToast } from './useCheckIn';
