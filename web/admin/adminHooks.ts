import { useCallback, useEffect, useState } from 'react';
import { toastError } from '../core/ui';

export const LOAD_FAILED_TEXT = '加载失败，请稍后重试';

const failureText = (error: unknown) => (error instanceof Error && error.message ? error.message : LOAD_FAILED_TEXT);

/**
 * A console tab's list: loaded when the tab is built and on every `reload`.
 * A failure is toasted and kept as the text the table shows with "重试".
 */
export function useAdminList<T>(load: () => Promise<T[]>) {
  const [items, setItems] = useState<T[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  const reload = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      setItems(await load());
    } catch (failure) {
      toastError(failure);
      setError(failureText(failure));
    } finally {
      setLoading(false);
    }
  }, [load]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { items, loading, error, reload };
}
