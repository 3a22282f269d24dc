import { lastServiceDay } from '../../core/api';
import { todayLocal } from '../../core/utils';
import { DEFAULT_MOOD } from '../dayRecordRules';

/*
 * Unsaved moods and summaries of the completion and check-in sheets, kept in
 * local storage per day and item ("plan:<id>", "habit:<id>") until they are
 * saved. A draft remembers the server's mood and summary it was typed over
 * (its base) and is offered only while the server still has that base.
 */

export const DRAFTS_STORAGE_KEY = 'novaquill.completion-drafts.v1';
export const DRAFTS_MAX = 50;

export interface DraftValues {
  mood: number | null;
  summary: string | null;
}

export interface CompletionDraft {
  mood: number;
  summary: string;
  baseMood: number | null;
  baseSummary: string;
  /** Epoch milliseconds of the last write. */
  at: number;
}

type DraftMap = Record<string, unknown>;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function readMap(): DraftMap {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(DRAFTS_STORAGE_KEY) ?? 'null');
    return isObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

function writeMap(map: DraftMap): void {
  try {
    localStorage.setItem(DRAFTS_STORAGE_KEY, JSON.stringify(map));
  } catch {
    // Without storage the sheets simply work without drafts.
  }
}

/** Item keys without an id ("" or "plan:") have no draft. */
const hasDraft = (itemKey: string) => itemKey !== '' && !itemKey.endsWith(':');
/** Drafts are kept per service day, the day the sheets take check-ins and completions for. */
const draftKey = (itemKey: string) => `${lastServiceDay() || todayLocal()}:${itemKey}`;

const baseMoodOf = (mood: unknown): number | null => (mood === null || mood === undefined ? null : Math.round(Number(mood)));

function normalizeBase(base: DraftValues): { mood: number | null; summary: string } {
  return { mood: baseMoodOf(base.mood), summary: typeof base.summary === 'string' ? base.summary : '' };
}

const isMoodValue = (value: unknown) => {
  const rounded = Math.round(Number(value));
  return rounded >= 1 && rounded <= 5;
};

function isDraft(entry: unknown): entry is CompletionDraft {
  return (
    isObject(entry) &&
    typeof entry.summary === 'string' &&
    typeof entry.baseSummary === 'string' &&
    isMoodValue(entry.mood)
  );
}

/** Today's draft of the item when it was typed over this very base, else the base itself. */
export function loadDraft(itemKey: string, base: DraftValues): { mood: number | null; summary: string } {
  const normalized = normalizeBase(base);
  if (!hasDraft(itemKey)) return normalized;
  const entry = readMap()[draftKey(itemKey)];
  if (!isDraft(entry)) return normalized;
  if (baseMoodOf(entry.baseMood) !== normalized.mood || entry.baseSummary !== normalized.summary) return normalized;
  return { mood: Math.round(Number(entry.mood)), summary: entry.summary };
}

const stamp = (entry: unknown): number => {
  const at = isObject(entry) ? entry.at : undefined;
  return typeof at === 'number' && Number.isFinite(at) ? at : 0;
};

export function saveDraft(itemKey: string, current: DraftValues, base: DraftValues): void {
  if (!hasDraft(itemKey)) return;
  const normalized = normalizeBase(base);
  const map = readMap();
  const entry: CompletionDraft = {
    mood: isMoodValue(current.mood) ? Math.round(Number(current.mood)) : DEFAULT_MOOD,
    summary: typeof current.summary === 'string' ? current.summary : '',
    baseMood: normalized.mood,
    baseSummary: normalized.summary,
    at: Date.now(),
  };
  map[draftKey(itemKey)] = entry;
  const keys = Object.keys(map);
  if (keys.length > DRAFTS_MAX) {
    const oldestFirst = keys.sort((a, b) => stamp(map[a]) - stamp(map[b]));
    for (const key of oldestFirst.slice(0, keys.length - DRAFTS_MAX)) delete map[key];
  }
  writeMap(map);
}

export function clearDraft(itemKey: string): void {
  if (!hasDraft(itemKey)) return;
  const map = readMap();
  delete map[draftKey(itemKey)];
  writeMap(map);
}
