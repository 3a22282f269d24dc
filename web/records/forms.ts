/** A form's optional text as sent: trimmed, or null when nothing is left. */
export const optionalText = (text: string): string | null => text.trim() || null;
