export const LOAD_FAILED_TEXT = '加载失败，请稍后重试';

/** The text of a failed load: the error's own message, else the generic one. */
export function loadErrorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : LOAD_FAILED_TEXT;
}
