import { DEFAULT_SOUND_ICON, type AmbientSound, type SoundUpdateBody } from './records';
import { entryNumber } from './templates';

/* The sound tab's upload form and edit body. */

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
