/* What the analytics and emotion pages share besides the chart kit. */
import { WEEKDAY_CHARS } from '../core/utils';

/** Weekday labels, Monday first. */
export const WEEKDAY_LABELS: readonly string[] = WEEKDAY_CHARS.map((char) => `周${char}`);

/** A missing figure, in tooltips as in the charts' table view. */
export const NO_FIGURE = '—';

/** A record's text made safe for the HTML of a chart tooltip. */
export function escapeHtml(text: unknown): string {
  return String(text ?? '').replace(/[&<>"']/g, (char) => `&#${char.charCodeAt(0)};`);
}
