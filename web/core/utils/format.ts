import type { Grade } from '../api';
import { WEEKDAY_CHARS } from './days';

/** The labels of the habit categories (`HABIT_CATEGORY_KEYS`). */
const CATEGORY_LABELS: Record<string, string> = {
  reading: '阅读',
  fitness: '运动',
  health: '健康',
  mindfulness: '正念',
  finance: '理财',
  learning: '学习',
  custom: '自定义',
};

/** Length, in code points, of the mood-summary previews in habit rows. */
export const SUMMARY_PREVIEW_LEN = 20;

/** The cadence fields of a habit schedule that its texts read. */
export interface ScheduleCadence {
  frequency_type?: string | null;
  target_count?: number | null;
  unit?: string | null;
  days_of_week?: number[] | null;
  interval_days?: number | null;
}

export function categoryLabel(key: string): string {
  return Object.hasOwn(CATEGORY_LABELS, key) ? CATEGORY_LABELS[key] : key;
}

function frequencyText(schedule: ScheduleCadence | null | undefined): string {
  if (!schedule) return '未设置频率';
  if (schedule.frequency_type === 'weekly') {
    const days = schedule.days_of_week?.length ? schedule.days_of_week : [1, 2, 3, 4, 5, 6, 7];
    if (days.length === 7) return '每天';
    const sorted = [...days].sort((a, b) => a - b);
    return `每周${sorted.map((day) => WEEKDAY_CHARS[day - 1]).join('、')}`;
  }
  if (schedule.frequency_type === 'interval') return `每 ${schedule.interval_days || 1} 天`;
  return '每天';
}

function targetText(schedule: ScheduleCadence | null | undefined): string {
  return schedule?.unit ? `${schedule.target_count} ${schedule.unit}` : '';
}

/** "每周一、三、五 · 2 次", or the frequency alone without a unit. */
export function scheduleText(schedule: ScheduleCadence | null | undefined): string {
  const target = targetText(schedule);
  return target ? `${frequencyText(schedule)} · ${target}` : frequencyText(schedule);
}

/** As `scheduleText`, but without a target it reads "… · 完成即可". */
export function scheduleDetailText(schedule: ScheduleCadence | null | undefined): string {
  return `${frequencyText(schedule)} · ${targetText(schedule) || '完成即可'}`;
}

/** A number in its shortest exact form; the empty text for a missing or non-numeric value. */
export function numText(value: unknown): string {
  if (value === null || value === undefined) return '';
  const n = Number(value);
  return Number.isFinite(n) ? String(n) : '';
}

const COMPACT_UNITS: [number, string][] = [
  [10000, '万'],
  [1000, '千'],
];

/** 1234 reads 1.2千, 123456 reads 12.3万 (cut down, never rounded up); a missing value reads NaN. */
export function compactNumber(n: number | null | undefined): string {
  const number = n === null ? Number.NaN : Number(n);
  if (!Number.isFinite(number) || number < 1000) return String(number);
  const [size, unit] = COMPACT_UNITS.find(([unitSize]) => number >= unitSize)!;
  const q = Math.floor((number * 10) / size) / 10;
  return `${Number.isInteger(q) ? q : q.toFixed(1)}${unit}`;
}

function isWhitespace(cp: number): boolean {
  return (
    (cp >= 0x09 && cp <= 0x0d) ||
    cp === 0x20 ||
    cp === 0xa0 ||
    cp === 0x1680 ||
    (cp >= 0x2000 && cp <= 0x200a) ||
    cp === 0x2028 ||
    cp === 0x2029 ||
    cp === 0x202f ||
    cp === 0x205f ||
    cp === 0x3000 ||
    cp === 0xfeff
  );
}

const IDEOGRAPHS: [number, number][] = [
  [0x3400, 0x4dbf],
  [0x4e00, 0x9fff],
  [0xf900, 0xfaff],
  [0x20000, 0x2fa1f],
];

const MARKS_AND_SYMBOLS: [number, number][] = [
  [0x21, 0x2f],
  [0x3a, 0x40],
  [0x5b, 0x60],
  [0x7b, 0x7e],
  [0xa1, 0xbf],
  [0x2000, 0x206f],
  [0x2190, 0x27bf],
  [0x2e00, 0x2e7f],
  [0x3000, 0x303f],
  [0xfe0f, 0xfe0f],
  [0xfe30, 0xfe4f],
  [0xfe50, 0xfe6f],
  [0xff00, 0xffef],
  [0x1f000, 0x1faff],
];

const inRanges = (cp: number, ranges: [number, number][]) => ranges.some(([low, high]) => cp >= low && cp <= high);

/** Every ideograph, punctuation mark or emoji is one word; so is each unbroken run of anything else. */
export function wordCount(text: string | null | undefined): number {
  let count = 0;
  let inWord = false;
  for (const char of text ?? '') {
    const cp = char.codePointAt(0)!;
    if (isWhitespace(cp)) {
      inWord = false;
    } else if (inRanges(cp, IDEOGRAPHS) || inRanges(cp, MARKS_AND_SYMBOLS)) {
      count += 1;
      inWord = false;
    } else if (!inWord) {
      count += 1;
      inWord = true;
    }
  }
  return count;
}

/** "2024-03-07" reads "3 月 7 日"; anything else is answered unchanged. */
export function dayMonthText(day: string | null | undefined): string {
  if (day === null || day === undefined) return '';
  const parts = day.split('-');
  if (parts.length !== 3) return day;
  const [month, date] = [Number(parts[1]), Number(parts[2])];
  return month && date ? `${month} 月 ${date} 日` : day;
}

/** At most n code points, with "…" when cut; surrogate pairs stay whole. */
export function truncate(text: string, n: number): string {
  const codePoints = Array.from(text);
  return codePoints.length <= n ? text : `${codePoints.slice(0, n).join('')}…`;
}

/** The words of a plan's importance and urgency grades. */
export const GRADE_LABELS: Readonly<Record<Grade, string>> = { 1: '低', 2: '中', 3: '高' };
