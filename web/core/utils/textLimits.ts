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
