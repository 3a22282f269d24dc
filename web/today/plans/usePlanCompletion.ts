import { useCallback, useRef, useState } from 'react';
import { type Plan, planApi, type PlanChanges } from '../../core/api';
import { toastError, toastSuccess } from '../../core/ui';
import { clearDraft } from './drafts';
import { planItemKey, type PlanCompletionValues } from './PlanCompleteSheet';
import { PLAN_COMPLETE_TEXTS } from './planKit';

/**
 * The host side of the completion sheet: the picked plan, the busy flag and the
 * five handlers. `put` places a copy of a plan into the host's data (the
 * optimistic copy, the service's answer, or the plan as it was after a failure).
 */
export function usePlanCompletion(put: (plan: Plan) => void) {
  const [picked, setPicked] = useState<Plan | null>(null);
  const [busy, setBusyState] = useState(false);
  const busyRef = useRef(false);
  const pickedRef = useRef<Plan | null>(null);
  const putRef = useRef(put);
  putRef.current = put;

  const setBusy = (value: boolean) => {
    busyRef.current = value;
    setBusyState(value);
  };
  const show = (plan: Plan | null) => {
    pickedRef.current = plan;
    setPicked(plan);
  };
  /** The copy goes into the host's data and, when it is the picked plan, into the sheet. */
  const place = (plan: Plan) => {
    putRef.current(plan);
    if (pickedRef.current?.id === plan.id) show(plan);
  };

  /** Runs one change of the picked plan; ignored while busy or with no plan picked. */
  const run = (action: (plan: Plan) => Promise<void>) => {
    const plan = pickedRef.current;
    if (busyRef.current || !plan) return;
    setBusy(true);
    void action(plan).finally(() => setBusy(false));
  };

  const patchFields = async (plan: Plan, optimistic: Plan, changes: PlanChanges) => {
    place(optimistic);
    try {
      place(await planApi.update<Plan>(plan.id, changes));
      clearDraft(planItemKey(plan));
    } catch (failure) {
      toastError(failure);
      place(plan);
    }
    show(null);
  };

  const fieldsOf = (values?: PlanCompletionValues) => {
    if (!values) return {};
    const { mood, summary } = values;
    return 'progress' in values ? { mood, summary, progress: values.progress } : { mood, summary };
  };

  const complete = (plan: Plan, done: boolean, values?: PlanCompletionValues) => {
    const fields = fieldsOf(values);
    const optimistic = { ...plan, done, ...fields, ...(done ? { in_progress: false } : {}) } as Plan;
    return patchFields(plan, optimistic, { done, ...fields } as PlanChanges);
  };

  const save = (plan: Plan, values: PlanCompletionValues) => {
    const fields = fieldsOf(values);
    return patchFields(plan, { ...plan, ...fields } as Plan, fields as PlanChanges);
  };

  /** A PATCH whose answer is placed; `closes` tells whether the sheet closes on success. */
  const patchAnswer = async (plan: Plan, changes: PlanChanges, closes: boolean, toast?: string) => {
    try {
      place(await planApi.update<Plan>(plan.id, changes));
      if (closes) show(null);
      if (toast) toastSuccess(toast);
    } catch (failure) {
      toastError(failure);
    }
  };

  const handlers = {
    onSubmit: (values: PlanCompletionValues) => run((plan) => (plan.done ? save(plan, values) : complete(plan, true, values))),
    onUndo: () => run((plan) => complete(plan, false)),
    onStart: () => run((plan) => patchAnswer(plan, { started: true }, false, PLAN_COMPLETE_TEXTS.startedToast)),
    onSaveProgress: (progress: string | null) => run((plan) => patchAnswer(plan, { progress }, true)),
    onStop: () => run((plan) => patchAnswer(plan, { started: false }, true, PLAN_COMPLETE_TEXTS.stoppedToast)),
  };

  const pick = useCallback((plan: Plan) => {
    if (!busyRef.current) show(plan);
  }, []);
  const close = useCallback(() => {
    if (!busyRef.current) show(null);
  }, []);

  return { plan: picked, busy, pick, close, handlers };
}
