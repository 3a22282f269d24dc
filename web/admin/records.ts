import type { RecordId } from '../core/api';
import type { ScheduleFields } from '../records/records';

/*
 * Records that administrators maintain and users read: habit templates, ambient
 * sounds for focus sessions and published application versions.
 */

/** A template a habit may start from; the cadence fields mean what they mean on a habit's schedule. */
export interface HabitTemplate extends ScheduleFields {
  id: RecordId;
  /** Required, at most 50 characters. */
  name: string;
  /** Required free text, at most 30 characters. */
  category: string;
  /** Required emoji, at most 20 characters. */
  icon: string;
  /** At most 255 characters. */
  description: string | null;
  /** Smaller first. */
  sort_order: number;
  /** true = listed in the users' template library. */
  is_preset: boolean;
}

/** Create and update alike: every template field but `id`. */
export type HabitTemplateBody = Omit<HabitTemplate, 'id'>;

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

/** A background sound for focus sessions. */
export interface AmbientSound {
  id: RecordId;
  /** The sound's id for clients, fixed after creation; see `SOUND_SLUG_PATTERN`. */
  slug: string;
  /** Required, at most 30 characters. */
  label: string;
  /** A single emoji, at most 10 characters. */
  icon: string;
  /** One line, at most 100 characters. */
  hint: string | null;
  sort_order: number;
  /** true = visible in the users' sound list. */
  enabled: boolean;
  /** Where the recording comes from, at most 255 characters. */
  credit: string | null;
  /** The stored audio file's name: shown, never sent. */
  filename: string;
  /** Where the audio can be played from. */
  url: string;
}

/**
 * A lower-case letter, then up to 29 lower-case letters, digits or hyphens (an HTML pattern, anchored by the browser).
 * Browsers compile patterns with the `v` flag, where a bare "-" in a class is a syntax error and the whole
 * pattern would be ignored, so the hyphen is escaped.
 */
export const SOUND_SLUG_PATTERN = '[a-z][a-z0-9\\-]{0,29}';
/** The icon of a sound uploaded without one. */
export const DEFAULT_SOUND_ICON = '🎵';

/** PUT /admin/ambient-sounds/{id} from the edit form. */
export interface SoundUpdateBody {
  label: string;
  icon: string;
  hint: string;
  sort_order: number;
  enabled: boolean;
  credit: string;
}

/** A published application version. */
export interface AppUpdate {
  /** History entries only. */
  id?: RecordId;
  /** Three dot-separated whole numbers (`VERSION_PATTERN`). */
  version: string;
  /** At most 2000 characters; may be empty. */
  notes: string | null;
  /** ISO 8601 in UTC; history entries only. */
  created_at?: string;
  /** The Windows installer's address; latest-version answer only. */
  win_url?: string;
  /** The Android package's address; latest-version answer only. */
  apk_url?: string;
}

export const VERSION_PATTERN = /^\d+\.\d+\.\d+$/;
export const UPDATE_NOTES_MAX = 2000;
