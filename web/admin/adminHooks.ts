import { useCallback, useEffect, useRef, useState } from 'react';
import type { RecordId } from '../core/api';
import { loadErrorText, toastError, toastSuccess } from '../core/ui';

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
      setError(loadErrorText(failure));
    } finally {
      setLoading(false);
    }
  }, [load]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { items, loading, error, reload };
}

/**
 * A row change (listing, enabling) of which one runs at a time: `run` is ignored
 * while another runs; success toasts and reloads, a failure toasts and keeps the list.
 */
export function useExclusiveChange(reload: () => void) {
  const [runningId, setRunningId] = useState<RecordId | null>(null);
  const running = useRef(false);
  const run = async (id: RecordId, change: () => Promise<unknown>, successText: string) => {
    if (running.current) return;
    running.current = true;
    setRunningId(id);
    try {
      await change();
      toastSuccess(successText);
      reload();
    } catch (failure) {
      toastError(failure);
    } finally {
      running.current = false;
      setRunningId(null);
    }
  };
  return { busy: runningId !== null, run };
}

/** A delete confirmation: success toasts "已删除" and reloads; either way it closes. */
export function useDeleteConfirmation<T extends { id: RecordId }>(remove: (id: RecordId) => Promise<unknown>, reload: () => void) {
  const [target, setTarget] = useState<T | null>(null);
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    if (!target) return;
    setBusy(true);
    try {
      await remove(target.id);
      toastSuccess('已删除');
      reload();
    } catch (failure) {
      toastError(failure);
    } finally {
      setBusy(false);
      setTarget(null);
    }
  };
  return { target, open: setTarget, close: () => setTarget(null), busy, confirm };
}
