import { WEEKDAY_CHARS, type LimitTable } from '../core/utils';
import { TEXT_LIMITS, type FrequencyType, type HabitTemplate, type HabitTemplateBody } from '../core/api';

/* The template tab's texts, filter and the form's body. */

/** Where a new template's form starts. */
export const NEW_TEMPLATE: HabitTemplateBody = {
  name: '',
  category: '',
  icon: '🌱',
  frequency_type: 'daily',
  target_count: 1,
  unit: null,
  description: null,
  sort_order: 100,
  days_of_week: null,
  interval_days: null,
  is_preset: true,
};

export const FREQUENCY_OPTIONS: { value: FrequencyType; label: string }[] = [
  { value: 'daily', label: '每天' },
  { value: 'weekly', label: '每周' },
  { value: 'interval', label: '间隔' },
];

/** The template form's texts the service limits. */
export const TEMPLATE_LIMITS: LimitTable<'name' | 'icon' | 'category' | 'unit' | 'description'> = {
  name: { label: '名称', max: TEXT_LIMITS.templates.name },
  icon: { label: '图标', max: TEXT_LIMITS.templates.icon },
  category: { label: '分类', max: TEXT_LIMITS.templates.category },
  unit: { label: '单位', max: TEXT_LIMITS.templates.unit },
  description: { label: '描述', max: TEXT_LIMITS.templates.description },
};

export const WEEKLY_NEEDS_A_DAY = '每周频率至少勾选一天';

export function templateFrequencyText(template: HabitTemplate): string {
  if (template.frequency_type === 'weekly') {
    const days = template.days_of_week ?? [];
    return days.length ? `每周 ${days.map((day) => WEEKDAY_CHARS[day - 1]).join('、')}` : '每周 （未指定）';
  }
  if (template.frequency_type === 'interval') return `每 ${template.interval_days ?? '?'} 天`;
  return '每天';
}

export function templateTargetText(template: HabitTemplate): string {
  return template.unit ? `${template.target_count} ${template.unit}` : String(template.target_count);
}

/** Templates of the chosen category ('' = all) whose name or description holds the search text; service order kept. */
export function filterTemplates(templates: HabitTemplate[], category: string, search: string): HabitTemplate[] {
  const needle = search.trim().toLowerCase();
  return templates.filter(
    (template) =>
      (!category || template.category === category) &&
      (!needle || `${template.name} ${template.description ?? ''}`.toLowerCase().includes(needle)),
  );
}

/** The record's fields as the service takes them back (anything else it answered is left out). */
export function templateBodyOf(template: HabitTemplate): HabitTemplateBody {
  return {
    name: template.name,
    category: template.category,
    icon: template.icon,
    frequency_type: template.frequency_type,
    target_count: template.target_count,
    unit: template.unit,
    description: template.description,
    sort_order: template.sort_order,
    days_of_week: template.days_of_week,
    interval_days: template.interval_days,
    is_preset: template.is_preset,
  };
}

/** The form's entries; numbers are held as entered. */
export interface TemplateForm {
  name: string;
  icon: string;
  category: string;
  sort_order: string;
  frequency_type: FrequencyType;
  target_count: string;
  /** In the order they were ticked. */
  days: number[];
  interval: string;
  unit: string;
  is_preset: boolean;
  description: string;
}

export function templateForm(template: HabitTemplate | null): TemplateForm {
  const start = template ?? NEW_TEMPLATE;
  return {
    name: start.name,
    icon: start.icon,
    category: start.category,
    sort_order: String(start.sort_order),
    frequency_type: start.frequency_type,
    target_count: String(start.target_count),
    days: start.days_of_week ?? [],
    interval: String(start.interval_days ?? 7),
    unit: start.unit ?? '',
    is_preset: start.is_preset,
    description: start.description ?? '',
  };
}

/** Ticks a day on (at the end) or off. */
export function toggleDay(days: number[], day: number): number[] {
  return days.includes(day) ? days.filter((d) => d !== day) : [...days, day];
}

/** A whole number entry, or the fallback when it is empty or not a number. */
export function entryNumber(text: string, fallback: number): number {
  const value = Number(text);
  return text.trim() !== '' && Number.isFinite(value) ? value : fallback;
}

const textOrNull = (text: string) => text.trim() || null;

export function templateBody(form: TemplateForm): { body: HabitTemplateBody } | { error: string } {
  const weekly = form.frequency_type === 'weekly';
  if (weekly && form.days.length === 0) return { error: WEEKLY_NEEDS_A_DAY };
  const interval = entryNumber(form.interval, 0);
  return {
    body: {
      name: form.name.trim(),
      category: form.category.trim(),
      icon: form.icon.trim(),
      frequency_type: form.frequency_type,
      target_count: entryNumber(form.target_count, 1),
      unit: textOrNull(form.unit),
      description: textOrNull(form.description),
      sort_order: entryNumber(form.sort_order, 0),
      days_of_week: weekly ? form.days : null,
      interval_days: form.frequency_type === 'interval' && interval !== 0 ? interval : null,
      is_preset: form.is_preset,
    },
  };
}
