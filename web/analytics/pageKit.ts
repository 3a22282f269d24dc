/* What the analytics and emotion pages share besides the chart kit. */
import { useCallback, useEffect, useRef } from 'react';
import { WEEKDAY_CHARS } from '../core/utils';

/** Weekday labels, Monday first. */
export const WEEKDAY_LABELS: readonly string[] = WEEKDAY_CHARS.map((char) => `周${char}`);

/** A missing figure, in tooltips as in the charts' table view. */
export const NO_FIGURE = '—';

export const LOAD_FAILED_TEXT = '加载失败，请稍后重试';

/** The text of a failed load: the error's own message, else the generic one. */
export function loadErrorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : LOAD_FAILED_TEXT;
}

/** A record's text made safe for the HTML of a chart tooltip. */
export function escapeHtml(text: unknown): string {
  return String(text ?? '').replace(/[&<>"']/g, (char) => `&#${char.charCodeAt(0)};`);
}

/**
 * Numbers a page's loads: `begin()` starts a load and returns its check, which
 * stays true only while no newer load has begun and the page is still open.
 */
export function useLoadSequence(): () => () => boolean {
  const sequence = useRef(0);
  useEffect(
    () => () => {
      sequence.current += 1;
    },
    [],
  );
  return useCallback(() => {
    sequence.current += 1;
    const mine = sequence.current;
    return () => mine === sequence.current;
  }, []);
}
