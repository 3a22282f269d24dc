import type { ScheduleFields } from './personalRecords';
import type { RecordId } from './types';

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

/** A background sound for focus sessions. */
export interface AmbientSound {
  id: RecordId;
  /** The sound's id for clients, fixed after creation. */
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
  /** Three dot-separated whole numbers. */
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
