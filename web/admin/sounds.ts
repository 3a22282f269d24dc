import { TEXT_LIMITS, type AmbientSound, type SoundUpdateBody } from '../core/api';
import type { LimitTable } from '../core/utils';
import { entryNumber } from './templates';

/* The sound tab's upload form and edit body. */

/**
 * A lower-case letter, then lower-case letters, digits or hyphens up to the slug's limit (an HTML pattern, anchored
 * by the browser).
 * Browsers compile patterns with the `v` flag, where a bare "-" in a class is a syntax error and the whole
 * pattern would be ignored, so the hyphen is escaped.
 */
export const SOUND_SLUG_PATTERN = `[a-z][a-z0-9\\-]{0,${TEXT_LIMITS.sounds.slug - 1}}`;
/** The icon of a sound uploaded without one. */
export const DEFAULT_SOUND_ICON = '🎵';

/** The sound forms' texts the service limits. */
export const SOUND_LIMITS: LimitTable<'label' | 'icon' | 'hint' | 'credit'> = {
  label: { label: '展示名', max: TEXT_LIMITS.sounds.label },
  icon: { label: '图标', max: TEXT_LIMITS.sounds.icon },
  hint: { label: '一句话描述', max: TEXT_LIMITS.sounds.hint },
  credit: { label: '素材出处', max: TEXT_LIMITS.sounds.credit },
};

export const SOUND_FILE_TYPES = '.mp3,.wav,.m4a,.aac';

/** The upload form's text entries; the order is held as entered. */
export interface SoundUploadFields {
  slug: string;
  label: string;
  icon: string;
  sort_order: string;
  hint: string;
  credit: string;
}

export const NEW_SOUND_FIELDS: SoundUploadFields = {
  slug: '',
  label: '',
  icon: DEFAULT_SOUND_ICON,
  sort_order: '100',
  hint: '',
  credit: '',
};

/** The multipart form of an upload: texts trimmed, an empty icon as the default one, an empty order as "0". */
export function soundUploadForm(fields: SoundUploadFields, file: Blob & { name?: string }): FormData {
  const form = new FormData();
  form.append('file', file, file.name);
  form.append('slug', fields.slug.trim());
  form.append('label', fields.label.trim());
  form.append('icon', fields.icon.trim() || DEFAULT_SOUND_ICON);
  form.append('hint', fields.hint.trim());
  form.append('sort_order', fields.sort_order.trim() || '0');
  form.append('credit', fields.credit.trim());
  return form;
}

/** The multipart form of an audio replacement. */
export function soundFileForm(file: Blob & { name?: string }): FormData {
  const form = new FormData();
  form.append('file', file, file.name);
  return form;
}

export interface SoundEditFields {
  label: string;
  icon: string;
  hint: string;
  sort_order: string;
  enabled: boolean;
  credit: string;
}

export function soundEditFields(sound: AmbientSound): SoundEditFields {
  return {
    label: sound.label,
    icon: sound.icon,
    hint: sound.hint ?? '',
    sort_order: String(sound.sort_order),
    enabled: sound.enabled,
    credit: sound.credit ?? '',
  };
}

/** Texts trimmed (an emptied icon is sent empty), the order a number (0 when empty or not a number). */
export function soundEditBody(fields: SoundEditFields): SoundUpdateBody {
  return {
    label: fields.label.trim(),
    icon: fields.icon.trim(),
    hint: fields.hint.trim(),
    sort_order: entryNumber(fields.sort_order, 0),
    enabled: fields.enabled,
    credit: fields.credit.trim(),
  };
}
