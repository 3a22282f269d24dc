/*
 * Text limits as the service checks them. A field keeps whatever is typed or
 * pasted, so text over its limit is never cut silently; the form says at once
 * how much to remove and refuses to send until it fits.
 */

/** Characters as the service counts them: the code points of the trimmed text (an emoji is one). */
export const serviceLength = (text: string): number => Array.from(text.trim()).length;

export interface TextLimit {
  /** The field's name in the form's words. */
  label: string;
  text: string;
  /** The most characters the service takes. */
  max: number;
}

/** Whether a text is longer than the service takes. */
export const isOverLimit = (text: string, max: number): boolean => serviceLength(text) > max;

/** The first field too long, said with how many characters to remove; the empty text when all fit. */
export function textLimitProblem(fields: readonly TextLimit[]): string {
  for (const { label, text, max } of fields) {
    const count = serviceLength(text);
    if (count > max) return `${label}最多 ${max} 个字，现在 ${count} 个字，请删掉 ${count - max} 个字`;
  }
  return '';
}

/** A form's limited texts by field: the name the form gives each and the most characters the service takes. */
export type LimitTable<K extends string> = Readonly<Record<K, { label: string; max: number }>>;

/** The limits of a table over the form's current texts, in the table's order. */
export const tableLimits = <K extends string>(table: LimitTable<K>, texts: Readonly<Record<K, string>>): TextLimit[] =>
  (Object.keys(table) as K[]).map((key) => ({ ...table[key], text: texts[key] }));

/** A field's invalid mark while its text is over the table's limit; a field the table leaves out gets none. */
export const overLimitMark = <K extends string>(table: LimitTable<K>, key: string, text: string) =>
  key in table ? { 'aria-invalid': isOverLimit(text, table[key as K].max) } : {};
