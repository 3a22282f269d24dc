import { type Countdown, countdownApi, TEXT_LIMITS } from '../core/api';
import { COLOR_PALETTE, ChipChoice, ColorChips, DatePicker, Field, FormSheet, IconChips, Toggle, TextField, useRecordForm, useToday } from '../core/ui';
import { addDays, type TextLimit } from '../core/utils';
import {
  COUNTDOWN_DEFAULTS,
  COUNTDOWN_ICONS,
  COUNTDOWN_SPAN_DAYS,
  REMIND_OPTIONS,
  countdownBody,
  countdownFormError,
  countdownFormFromCountdown,
  remindHintText,
  yearlyMinDate,
  type CountdownForm,
} from './countdowns';

const REMIND_CHIPS = REMIND_OPTIONS.map(({ value, label }) => ({ value: String(value), label }));

interface CountdownFormModalProps {
  open: boolean;
  /** null = a new countdown. */
  original: Countdown | null;
  /** The list's day; empty before it is known. */
  today: string;
  onClose: () => void;
  onSaved: () => void;
}

const limits = (form: CountdownForm): TextLimit[] => [
  { label: '标题', text: form.title, max: TEXT_LIMITS.countdowns.title },
  { label: '备注', text: form.note, max: TEXT_LIMITS.countdowns.note },
];

export function CountdownFormModal({ open, original, today, onClose, onSaved }: CountdownFormModalProps) {
  const { form, set, error, busy, save } = useRecordForm({
    open,
    record: original,
    initial: () => (original ? countdownFormFromCountdown(original) : COUNTDOWN_DEFAULTS),
    onSaved,
    limits,
  });
  const [title, note] = limits(form);
  const base = useToday(today);
  const max = addDays(base, COUNTDOWN_SPAN_DAYS);
  const min = form.repeatYearly ? yearlyMinDate(form.lunar, form.targetDate) : addDays(base, -COUNTDOWN_SPAN_DAYS);

  const submit = () =>
    save(
      countdownFormError(form),
      () => (original ? countdownApi.update(original.id, countdownBody(form)) : countdownApi.create(countdownBody(form))),
      original ? '倒计时已更新' : '倒计时已创建',
    );

  return (
    <FormSheet
      open={open}
      title={original ? '编辑倒计时' : '新建倒计时'}
      submitLabel={original ? '保存' : '创建'}
      busy={busy}
      error={error}
      onClose={onClose}
      onSubmit={() => void submit()}
    >
      <TextField limit={title} placeholder="必填 · 如：考研倒计时" onChange={(title) => set({ title })} />
      <TextField limit={note} placeholder="可选" onChange={(note) => set({ note })} />
      <Field label="目标日">
        <DatePicker value={form.targetDate} today={today} onChange={(targetDate) => set({ targetDate })} min={min} max={max} ariaLabel="目标日" />
      </Field>
      <Toggle
        checked={form.repeatYearly}
        onChange={(repeatYearly) => set({ repeatYearly })}
        label="每年重复"
        hint="生日、纪念日：自动滚动到下一个周年日"
      />
      {form.repeatYearly && (
        <Toggle checked={form.lunar} onChange={(lunar) => set({ lunar })} label="农历周年" hint="生日专用；按农历滚动，由后端换算" />
      )}
      <Field label="提醒" hint={remindHintText(form.remindDays)}>
        <ChipChoice options={REMIND_CHIPS} value={String(form.remindDays)} onChange={(value) => set({ remindDays: Number(value) })} />
      </Field>
      <Field label="图标">
        <IconChips icons={COUNTDOWN_ICONS} value={form.icon} onChange={(icon) => set({ icon })} />
      </Field>
      <Field label="颜色">
        <ColorChips colors={COLOR_PALETTE} value={form.color} onChange={(color) => set({ color })} allowDefault />
      </Field>
    </FormSheet>
  );
}
