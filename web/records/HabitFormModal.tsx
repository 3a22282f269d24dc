import { useEffect, useRef, useState } from 'react';
import { askServiceDay, type FrequencyType, type Habit, habitApi, type HabitTemplate } from '../core/api';
import { COLOR_PALETTE, ChipChoice, ColorChips, Field, FormSheet, IconChips, SelectPicker, Toggle, errorMessage, toastError, toastSuccess, TextField } from '../core/ui';
import { WEEKDAY_CHARS, categoryLabel, scheduleDetailText, textLimitProblem } from '../core/utils';
import { UnitInput } from '../goalmap/UnitInput';
import {
  ALL_WEEKDAYS,
  HABIT_ICONS,
  HABIT_NAME_MAX,
  HABIT_UNIT_MAX,
  cadenceFromSchedule,
  habitCategoryOf,
  habitChanges,
  habitFormError,
  habitFormFromHabit,
  scheduleFromCadence,
  scheduleNotSavedText,
  toggleWeekday,
  typedCount,
  updatedBasicsText,
  type HabitCadence,
  type HabitForm,
} from './habits';

const FREQUENCY_OPTIONS = [
  { value: 'daily', label: '每天' },
  { value: 'weekly', label: '每周' },
  { value: 'interval', label: '间隔' },
];

interface HabitFormModalProps {
  open: boolean;
  /** null = a new habit. */
  original: Habit | null;
  onClose: () => void;
  onSaved: () => void;
  /** The basics were saved and the cadence was not: the list behind shows the habit as the service holds it. */
  onPartlySaved: () => void;
}

/** Creates a habit, from scratch or from a template, or edits one; an existing habit sends only what changed. */
export function HabitFormModal({ open, original, onClose, onSaved, onPartlySaved }: HabitFormModalProps) {
  const [form, setForm] = useState<HabitForm>(() => habitFormFromHabit(original));
  /** The habit as the service holds it: the original, with the basics of a half-saved edit. */
  const [stored, setStored] = useState<Habit | null>(original);
  const [templateId, setTemplateId] = useState('');
  const [templates, setTemplates] = useState<HabitTemplate[] | null>(null);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const templatesAsked = useRef(false);

  useEffect(() => {
    if (!open) return;
    setForm(habitFormFromHabit(original));
    setStored(original);
    setTemplateId('');
    setError('');
    setBusy(false);
    if (original || templatesAsked.current) return;
    templatesAsked.current = true;
    habitApi.templates<HabitTemplate>().then(
      (list) => setTemplates(Array.isArray(list) ? list : []),
      () => setTemplates([]),
    );
  }, [open, original]);

  const set = (changes: Partial<HabitForm>) => setForm((current) => ({ ...current, ...changes }));
  const setCadence = (changes: Partial<HabitCadence>) =>
    setForm((current) => ({ ...current, cadence: { ...current.cadence, ...changes } }));

  const chooseTemplate = (id: string) => {
    setTemplateId(id);
    const template = templates?.find((candidate) => String(candidate.id) === id);
    if (!template) return;
    set({
      name: template.name,
      icon: template.icon,
      cadence: cadenceFromSchedule(template),
      category: habitCategoryOf(template.category),
    });
  };

  // Said as soon as a text grows too long (a paste over the limit included) and gone once it fits.
  const nameLimit = { label: '名称', text: form.name, max: HABIT_NAME_MAX };
  const tooLong = textLimitProblem([nameLimit, { label: '单位', text: form.cadence.unit, max: HABIT_UNIT_MAX }]);

  const create = async () => {
    setBusy(true);
    try {
      await habitApi.create({
        name: form.name.trim(),
        category: form.category,
        icon: form.icon,
        color: form.color,
        template_id: templates?.find((template) => String(template.id) === templateId)?.id ?? null,
        schedule: scheduleFromCadence(form.cadence, await askServiceDay()),
      });
      toastSuccess('已创建');
      onSaved();
    } catch (failure) {
      toastError(failure);
      setBusy(false);
    }
  };

  const change = async (habit: Habit) => {
    const changes = habitChanges(form, habit);
    if (!changes.update && !changes.schedule) {
      toastSuccess('没有需要保存的改动');
      onSaved();
      return;
    }
    setBusy(true);
    const { update } = changes;
    try {
      if (update) await habitApi.update(habit.id, update);
    } catch (failure) {
      toastError(failure);
      setBusy(false);
      return;
    }
    try {
      if (changes.schedule) await habitApi.changeSchedule(habit.id, scheduleFromCadence(form.cadence, await askServiceDay()));
    } catch (failure) {
      toastError(failure);
      setBusy(false);
      if (!update) return;
      // The basics stand: a retry sends only the cadence, and the list shows what the service holds.
      setStored({ ...habit, ...update });
      set({ colorBaseline: form.color });
      setError(scheduleNotSavedText(updatedBasicsText(update, habit), errorMessage(failure)));
      onPartlySaved();
      return;
    }
    toastSuccess(changes.schedule ? '已保存，新频率从今天起生效' : '已保存');
    onSaved();
  };

  const submit = () => {
    if (tooLong) return;
    const problem = habitFormError(form);
    if (problem) {
      setError(problem);
      return;
    }
    setError('');
    void (stored ? change(stored) : create());
  };

  const { cadence } = form;
  const templateOptions = [
    { value: '', label: '自定义' },
    ...(templates ?? []).map((template) => ({
      value: String(template.id),
      label: `${template.icon} ${template.name} · ${categoryLabel(template.category)} · ${scheduleDetailText(template)}`,
    })),
  ];

  return (
    <FormSheet
      open={open}
      title={original ? '编辑习惯' : '新建习惯'}
      submitLabel={original ? '保存' : '创建'}
      busy={busy}
      error={tooLong || error}
      onClose={onClose}
      onSubmit={submit}
    >
      {!original && templates && templates.length > 0 && (
        <Field label="模板" hint="选后仍可修改；不选即自定义">
          <SelectPicker
            value={templateId}
            options={templateOptions}
            onChange={chooseTemplate}
            ariaLabel="从模板开始"
            placeholder="自定义"
          />
        </Field>
      )}
      <TextField
        limit={nameLimit}
        placeholder="必填 · 如：每天阅读 20 分钟"
        onChange={(name) => set({ name })}
      />
      <Field label="图标">
        <IconChips icons={HABIT_ICONS} value={form.icon} onChange={(icon) => set({ icon })} />
      </Field>
      <Field label="颜色">
        <ColorChips colors={COLOR_PALETTE} value={form.color} onChange={(color) => set({ color })} />
      </Field>
      <Field label="频率">
        <ChipChoice options={FREQUENCY_OPTIONS} value={cadence.freq} onChange={(freq) => setCadence({ freq: freq as FrequencyType })} />
      </Field>
      {cadence.freq === 'weekly' && (
        <Field label="每周几">
          <div className="chip-row" role="group" aria-label="每周几">
            {ALL_WEEKDAYS.map((day) => {
              const chosen = cadence.daysOfWeek.includes(day);
              return (
                <button
                  key={day}
                  type="button"
                  className={chosen ? 'chip active' : 'chip'}
                  aria-pressed={chosen}
                  onClick={() => setCadence({ daysOfWeek: toggleWeekday(cadence.daysOfWeek, day) })}
                >
                  {WEEKDAY_CHARS[day - 1]}
                </button>
              );
            })}
          </div>
        </Field>
      )}
      {cadence.freq === 'interval' && (
        <Field label="间隔天数" hint="每 N 天打一次">
          <input
            className="field habit-form__interval"
            type="number"
            aria-label="间隔天数"
            min={1}
            max={365}
            step={1}
            value={cadence.intervalDays}
            onChange={(event) => setCadence({ intervalDays: typedCount(event.target.value) })}
          />
        </Field>
      )}
      <Field label="目标" hint="数量与单位（如 20 分钟）；单位留空 = 完成即可">
        <div className="habit-form__target">
          <input
            className="field"
            type="number"
            aria-label="目标数量"
            min={1}
            step={1}
            value={cadence.targetCount}
            onChange={(event) => setCadence({ targetCount: typedCount(event.target.value) })}
          />
          <UnitInput value={cadence.unit} onChange={(unit) => setCadence({ unit })} ariaLabel="习惯单位" placeholder="单位" maxLength={HABIT_UNIT_MAX} />
        </div>
      </Field>
      {original && (
        <Toggle checked={form.paused} onChange={(paused) => set({ paused })} label="暂停中" hint="暂停的习惯不参与今日打卡，随时可恢复" />
      )}
    </FormSheet>
  );
}
