import { useEffect, useState } from 'react';
import { type Grade, type Plan, planApi, type PlanChanges, type PlanCreateBody } from '../../core/api';
import { COLOR_PALETTE, ChipChoice, ColorChips, ConfirmModal, DatePicker, Field, FormSheet, TextField, toastError, toastSuccess, useToday } from '../../core/ui';
import { addDays, textLimitProblem } from '../../core/utils';
import { GRADE_OPTIONS, PLAN_DATE_MAX_AHEAD, PLAN_DATE_MAX_BACK, PLAN_NOTE_MAX, PLAN_TITLE_MAX, randomPlanColor } from './planKit';

interface PlanFormModalProps {
  open: boolean;
  /** The plan to edit; null creates one. */
  original: Plan | null;
  /** The service's day; the empty text means the device's own. */
  today: string;
  linkedGoalName?: string;
  variant?: 'sheet' | 'drawer' | 'center';
  onClose: () => void;
  onCreated: (plan: Plan) => void;
  onUpdated: (plan: Plan) => void;
}

export interface PlanFormValues {
  title: string;
  note: string;
  date: string;
  importance: string;
  urgency: string;
  /** A palette colour, or the empty text for "默认". */
  color: string;
}

const gradeText = (grade: Grade | null) => (grade === null ? '' : String(grade));
const gradeValue = (text: string): Grade | null => (text === '' ? null : (Number(text) as Grade));

export function formValuesOf(plan: Plan | null, today: string): PlanFormValues {
  if (!plan) {
    return { title: '', note: '', date: addDays(today, 1), importance: '', urgency: '', color: randomPlanColor() };
  }
  return {
    title: plan.title,
    note: plan.note ?? '',
    date: plan.plan_date,
    importance: gradeText(plan.importance),
    urgency: gradeText(plan.urgency),
    color: plan.color ?? randomPlanColor(),
  };
}

/** Past plans keep their wording and grades; only day and colour may change. */
export const isLockedPlan = (plan: Plan | null, today: string) => plan !== null && plan.plan_date < today;

/** The members of an edited plan that differ from the plan as the service has it. */
export function planChanges(plan: Plan, values: PlanFormValues, today: string): PlanChanges {
  const changes: PlanChanges = {};
  const locked = isLockedPlan(plan, today);
  if (!locked) {
    const title = values.title.trim();
    const note = values.note.trim() || null;
    if (title !== plan.title) changes.title = title;
    if (note !== plan.note) changes.note = note;
    const importance = gradeValue(values.importance);
    const urgency = gradeValue(values.urgency);
    if (importance !== plan.importance) changes.importance = importance;
    if (urgency !== plan.urgency) changes.urgency = urgency;
  }
  if (values.date !== plan.plan_date) changes.plan_date = values.date;
  if (values.color !== plan.color) changes.color = values.color || null;
  return changes;
}

export function planCreateBody(values: PlanFormValues): PlanCreateBody {
  return {
    title: values.title.trim(),
    note: values.note.trim() || null,
    ...(values.date ? { plan_date: values.date } : {}),
    importance: gradeValue(values.importance),
    urgency: gradeValue(values.urgency),
    color: values.color || null,
  };
}

/** Creates or edits a plan; a day before today is confirmed first. */
export function PlanFormModal({
  open,
  original,
  today: todayArg,
  linkedGoalName,
  variant = 'sheet',
  onClose,
  onCreated,
  onUpdated,
}: PlanFormModalProps) {
  const today = useToday(todayArg);
  const [values, setValues] = useState<PlanFormValues>(() => formValuesOf(original, today));
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [confirmingPast, setConfirmingPast] = useState(false);
  const [pastAccepted, setPastAccepted] = useState(false);

  useEffect(() => {
    if (!open) return;
    setValues(formValuesOf(original, today));
    setError(null);
    setBusy(false);
    setConfirmingPast(false);
    setPastAccepted(false);
    // The form is filled again when it opens or is given another plan, not when today changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- today is left out on purpose (above)
  }, [open, original]);

  const locked = isLockedPlan(original, today);
  const done = original?.done === true;
  const set = (patch: Partial<PlanFormValues>) => setValues((current) => ({ ...current, ...patch }));
  // Said as soon as a text grows too long (a paste over the limit included) and gone once it fits;
  // a locked plan's texts are not sent.
  const titleLimit = { label: '内容', text: values.title, max: PLAN_TITLE_MAX };
  const noteLimit = { label: '备注', text: values.note, max: PLAN_NOTE_MAX };
  const tooLong = locked ? '' : textLimitProblem([titleLimit, noteLimit]);

  const save = async () => {
    setError(null);
    setBusy(true);
    try {
      if (original) {
        const changes = planChanges(original, values, today);
        if (Object.keys(changes).length === 0) {
          setBusy(false);
          onClose();
          return;
        }
        const updated = await planApi.update<Plan>(original.id, changes);
        toastSuccess('计划已更新');
        onUpdated(updated);
      } else {
        const created = await planApi.create<Plan>(planCreateBody(values));
        toastSuccess('计划已创建');
        onCreated(created);
      }
    } catch (failure) {
      toastError(failure);
      setBusy(false);
    }
  };

  const submit = () => {
    if (tooLong) return;
    if (!values.title.trim()) {
      setError('计划内容不能为空');
      return;
    }
    const dayChanged = !original || values.date !== original.plan_date;
    if (values.date && values.date < today && dayChanged && !pastAccepted) {
      setConfirmingPast(true);
      return;
    }
    void save();
  };

  const dateHint = done
    ? '已完成的计划不能改期，先取消勾选'
    : original
      ? '可顺延到别的日子；允许补记过去的日子（会先确认）'
      : '允许补记过去的日子（会先确认）';

  return (
    <>
      <FormSheet
        open={open && !confirmingPast}
        title={original ? '编辑计划' : '新建计划'}
        submitLabel={original ? '保存' : '创建'}
        busy={busy}
        error={tooLong || error}
        variant={variant}
        onClose={onClose}
        onSubmit={submit}
      >
        {linkedGoalName && <div className="plan-form__link muted">{`创建后关联到「${linkedGoalName}」`}</div>}
        <TextField
          limit={titleLimit}
          placeholder="必填 · 如：把周报发出去"
          disabled={locked}
          invalid={error !== null}
          onChange={(title) => set({ title })}
        />
        <TextField limit={noteLimit} placeholder="可选" disabled={locked} onChange={(note) => set({ note })} />
        <Field label="计划日" hint={dateHint}>
          <DatePicker
            value={values.date}
            today={today}
            min={addDays(today, -PLAN_DATE_MAX_BACK)}
            max={addDays(today, PLAN_DATE_MAX_AHEAD)}
            placeholder={done ? '' : '选择计划日'}
            ariaLabel="计划日"
            disabled={done}
            // A new plan without a day gets one from the service; a saved plan keeps one.
            clearable={!original}
            onChange={(date) => {
              set({ date });
              setPastAccepted(false);
            }}
          />
        </Field>
        <Field label="重要程度" hint={locked ? '过去的计划文案与定级不可修改；日期与颜色仍可调整' : undefined}>
          <ChipChoice
            options={GRADE_OPTIONS}
            value={values.importance}
            disabled={locked}
            onChange={(importance) => set({ importance })}
          />
        </Field>
        <Field label="紧急程度">
          <ChipChoice options={GRADE_OPTIONS} value={values.urgency} disabled={locked} onChange={(urgency) => set({ urgency })} />
        </Field>
        <Field label="颜色">
          <ColorChips colors={COLOR_PALETTE} value={values.color} allowDefault onChange={(color) => set({ color })} />
        </Field>
      </FormSheet>
      <ConfirmModal
        open={open && confirmingPast}
        title={original ? '顺延到过去的日期？' : '补记过去的计划？'}
        content={
          original
            ? `计划日 ${values.date} 早于今天：保存后这条计划仍会留在逾期列表，可补勾或再次顺延。`
            : `计划日 ${values.date} 早于今天：创建后即为逾期项，可补勾或顺延。`
        }
        confirmText={original ? '仍要保存' : '仍然创建'}
        cancelText="再改改"
        onConfirm={() => {
          setPastAccepted(true);
          setConfirmingPast(false);
          void save();
        }}
        onClose={() => {
          setConfirmingPast(false);
          setError(null);
        }}
      />
    </>
  );
}
