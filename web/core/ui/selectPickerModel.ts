import { placeUnderAnchor } from './popupPlacement';

export interface SelectOption {
  value: string;
  label: string;
}

export const MAX_LISTED = 100;

/** Options whose label contains the trimmed, lower-cased search text; the first 100 of them. */
export function filterOptions(options: SelectOption[], search: string): SelectOption[] {
  const needle = search.trim().toLowerCase();
  const matches = needle ? options.filter((option) => option.label.toLowerCase().includes(needle)) : options;
  return matches.slice(0, MAX_LISTED);
}

export function noMatchText(search: string): string {
  return `无匹配「${search.trim()}」`;
}

/** Whether the picker shows a search field: given explicitly, else when it has more than 6 options. */
export function isSearchable(searchable: boolean | undefined, optionCount: number): boolean {
  return searchable ?? optionCount > 6;
}

/**
 * The active position after a navigation key, or undefined for a key that does
 * not move it. -1 stands for none; moves stop at both ends.
 */
export function moveActive(key: string, shift: boolean, active: number, count: number): number | undefined {
  if (count === 0) return undefined;
  const last = count - 1;
  switch (key) {
    case 'ArrowDown':
      return active < 0 ? 0 : Math.min(active + 1, last);
    case 'ArrowUp':
      return active < 0 ? 0 : Math.max(active - 1, 0);
    case 'Tab':
      return moveActive(shift ? 'ArrowUp' : 'ArrowDown', false, active, count);
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return undefined;
  }
}

/** The active position kept within the listed options after the list changed. */
export function clampActive(active: number, count: number): number {
  if (active < count) return active;
  return count > 0 ? 0 : -1;
}

/** The popup under its trigger (above it when it fits only there), at least 200 px wide. */
export const placePicker = placeUnderAnchor(200);
