import { TEXT_LIMITS } from '../core/api';

/* The publishing tab's version check and history texts. */

/** Three dot-separated whole numbers. */
export const VERSION_PATTERN = /^\d+\.\d+\.\d+$/;
export const UPDATE_NOTES_MAX = TEXT_LIMITS.updates.notes;

export const VERSION_REFUSED = '版本号须为三段数字（如 0.1.2）';

/** The trimmed version when it has three dot-separated whole numbers, else null. */
export function publishableVersion(text: string): string | null {
  const version = text.trim();
  return VERSION_PATTERN.test(version) ? version : null;
}

/** "2025-03-12T08:30:00.000Z" reads "2025-03-12 08:30" (UTC, as sent). */
export function publishedAtText(createdAt: string | undefined): string {
  return (createdAt ?? '').replace('T', ' ').slice(0, 16);
}
