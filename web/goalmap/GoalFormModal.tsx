import { useMemo } from 'react';
import { goalApi } from '../core/api';
import { ChipChoice, ColorChips, Field, FormSheet, SelectPicker, TextField, Toggle, useRecordForm, COLOR_PALETTE, DatePicker, useToday } from '../core/ui';
import { addDays } from '../core/utils';
import { GOAL_TYPES, goalTypeMeta, idText, type Goal } from './goals';
import {
  DATE_RANGE_DAYS,
  DIRECTION_CHOICES,
  UNIT_MAX,
  eligibleParents,
  goalBody,
  goalTextLimits,
  goalValues,
  hasTarget,
  newGoalValues,
  validateGoalForm,
} from './goalForm';
import { GoalLinksEditor } from './GoalLinksEditor';
import { UnitInput } from './UnitInput';
import './goalmap.css';

interface GoalFormModalProps {
  open: boolean;
  /** The goal to edit; null creates one. */
  original: Goal | null;
  /** The service's day; empty for the device's own. */
  today: string;
  allGoals: readonly Goal[];
  /** Creating only: the goal to create a sub-goal of, locked as parent. */
  presetParent?: Goal | null;
  variant?: 'sheet' | 'drawer' | 'center';
  onClose: () => void;
  /** After a successful save; the caller closes the form and reloads. */
  onSaved: () => void;
  /** After the service refused the save (the form stays open with its input). */
  onRefused?: (failure: unknown) => void;
}

const ROOT_LABEL = '（作为根目标，不挂在谁下面）';
const TYPE_OPTIONS = GOAL_TYPES.map((meta) => ({ value: meta.value, label: `${meta.icon} ${meta.label}` }));
const DIRECTION_OPTIONS = DIRECTION_CHOICES.map(({ value, label, hint }) => ({ value, label, hint }));

/** Creates or edits a goal of any form, with its links while editing. */
export function GoalFormModal({
  open,
  original,
  today,
  allGoals,
  presetParent = null,
  variant = 'sheet',
  onClose,
  onSaved,
  onRefused,
}: GoalFormModalProps) {
  const day = useToday(today);
  const preset = original ? null : presetParent;
  // A new goal, another goal, another day or another preset parent while open start the form again.
  const record = useMemo(() => ({ original, day, preset }), [original, day, preset]);
  const { form: values, set, error, busy, save } = useRecordForm({
    open,
    record,
    initial: () => (original ? goalValues(original) : newGoalValues(day, preset)),
    onSaved,
    limits: goalTextLimits,
    onRefused,
  });

  const parentOptions = useMemo(
    () => [
      { value: '', label: ROOT_LABEL },
      ...eligibleParents(allGoals, original).map((goal) => ({
        value: idText(goal.id),
        label: `${goalTypeMeta(goal.goal_type).icon} ${goal.title}`,
      })),
    ],
    [allGoals, original],
  );

  const type = values.goalType;
  const [titleLimit, noteLimit] = goalTextLimits(values);

  const submit = () =>
    save(
      validateGoalForm(values),
      () => (original ? goalApi.update(original.id, goalBody(values)) : goalApi.create(goalBody(values))),
      original ? '目标已更新' : '目标已创建',
    );

  const directionHint = DIRECTION_CHOICES.find((choice) => choice.value === values.direction)?.hint;

  return (
    <FormSheet
      open={open}
      title={original ? '编辑目标' : '新建目标'}
      submitLabel={original ? '保存' : '创建'}
      busy={busy}
      error={error || null}
      variant={variant}
      noValidate
      onClose={onClose}
      onSubmit={() => void submit()}
    >
      <Field label="形态" hint={goalTypeMeta(type).hint || undefined}>
        <SelectPicker value={type} options={TYPE_OPTIONS} ariaLabel="目标形态" onChange={(goalType) => set({ goalType })} />
      </Field>
      <TextField
        limit={titleLimit}
        placeholder="必填 · 如：今年跑够 500 公里"
        invalid={error !== ''}
        onChange={(title) => set({ title })}
      />
      <TextField limit={noteLimit} placeholder="可选" onChange={(note) => set({ note })} />
      {hasTarget(type) && (
        <Field label="目标" hint="目标数值与单位（如 500 km）；单位可从常用项里选，也可以直接输入">
          <div className="goal-form__target">
            <input
              className="field"
              type="number"
              min={0.01}
              step={0.01}
              value={values.targetValue}
              placeholder="数值 · 大于 0"
              aria-label="目标数值"
              onChange={(event) => set({ targetValue: event.target.value })}
            />
            <UnitInput
              value={values.unit}
              maxLength={UNIT_MAX}
              placeholder="单位"
              ariaLabel="目标单位"
              onChange={(unit) => set({ unit })}
            />
          </div>
        </Field>
      )}
      {type === 'cumulative' && (
        <Field label="统计起点" hint="进度从这天开始累计，缺省 = 今天">
          <DatePicker
            today={day}
            value={values.startDate}
            min={addDays(day, -DATE_RANGE_DAYS)}
            max={day}
            ariaLabel="统计起点"
            onChange={(startDate) => set({ startDate })}
          />
        </Field>
      )}
      {type === 'milestone' && (
        <>
          <Field label="目标日" hint="到那天即达成">
            <DatePicker
              today={day}
              value={values.deadline}
              min={addDays(day, -DATE_RANGE_DAYS)}
              max={addDays(day, DATE_RANGE_DAYS)}
              ariaLabel="目标日"
              onChange={(deadline) => set({ deadline })}
            />
          </Field>
          <Toggle
            checked={values.deadlineIsLunar}
            label="农历目标日"
            hint="按农历周年滚动（生日、纪念日）"
            onChange={(deadlineIsLunar) => set({ deadlineIsLunar })}
          />
        </>
      )}
      {type === 'metric' && (
        <Field label="方向" hint={directionHint}>
          <ChipChoice
            options={DIRECTION_OPTIONS}
            value={values.direction}
            onChange={(direction) => set({ direction: direction === 'down' ? 'down' : 'up' })}
          />
        </Field>
      )}
      <Field label="颜色">
        <ColorChips colors={COLOR_PALETTE} value={values.color} allowDefault onChange={(color) => set({ color })} />
      </Field>
      <Field
        label="上层目标"
        hint={
          preset
            ? '目标拆分：创建后自动挂到被拆解的目标下面，不可修改'
            : '挂到别的目标下面，进度会汇总到它那里（自己与自己的子目标不会出现在候选里）'
        }
      >
        {preset ? (
          <div className="field goal-form__locked" aria-label="上层目标（已锁定）">
            <span aria-hidden="true">{goalTypeMeta(preset.goal_type).icon}</span>
            <span className="goal-form__locked-title">{preset.title}</span>
            <span className="muted">已锁定</span>
          </div>
        ) : (
          <SelectPicker
            value={values.parentId}
            options={parentOptions}
            placeholder={ROOT_LABEL}
            ariaLabel="上层目标"
            onChange={(parentId) => set({ parentId })}
          />
        )}
      </Field>
      {original && (
        <Field label="关联" stack>
          <GoalLinksEditor goal={original} />
        </Field>
      )}
    </FormSheet>
  );
}
