import { useCallback, useEffect, useRef, useState } from 'react';
import type { RecordId } from '../core/api';
import { toastError, toastSuccess } from '../core/ui';

/** The message of a failure, or null when it carries none. */
export const failureText = (failure: unknown): string | null =>
  failure instanceof Error && failure.message ? failure.message : null;

export interface ListState<D> {
  data: D | null;
  loading: boolean;
  error: string | null;
  reload: () => void;
  retry: () => void;
}

/**
 * A list loaded on creation, on every reload and whenever `key` changes. Only
 * the newest load's answer counts; answers after the tab has gone change nothing.
 */
export function useListLoad<D>(load: () => Promise<D>, key?: unknown): ListState<D> {
  const [data, setData] = useState<D | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [reloads, setReloads] = useState(0);
  const loader = useRef(load);
  loader.current = load;

  useEffect(() => {
    let current = true;
    setLoading(true);
    setError(null);
    loader.current().then(
      (answer) => {
        if (!current) return;
        setData(answer);
        setLoading(false);
      },
      (failure: unknown) => {
        if (!current) return;
        toastError(failure);
        setError(failureText(failure));
        setLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [reloads, key]);

  const reload = useCallback(() => setReloads((n) => n + 1), []);
  const retry = useCallback(() => {
    setError(null);
    setReloads((n) => n + 1);
  }, []);
  return { data, loading, error, reload, retry };
}

export interface RecordTabState<D, R> extends ListState<D> {
  /** The form's request: `record` null for a new one; null while the form is closed. */
  editing: { record: R | null } | null;
  openForm: (record: R | null) => void;
  closeForm: () => void;
  /** The form saved: it closes and the list reloads. */
  saved: () => void;
  pendingDeletion: R | null;
  deleting: boolean;
  askDelete: (record: R) => void;
  cancelDelete: () => void;
  confirmDelete: () => Promise<void>;
}

interface RecordTabOptions<D> {
  list: () => Promise<D>;
  remove: (id: RecordId) => Promise<unknown>;
  /** The toast after a deletion. */
  removedText: string;
}

/** The state every list tab of the "我的" page shares: the list, its form and its delete confirmation. */
export function useRecordTab<D, R extends { id: RecordId }>({ list, remove, removedText }: RecordTabOptions<D>): RecordTabState<D, R> {
  const state = useListLoad(list);
  const { reload } = state;
  const [editing, setEditing] = useState<{ record: R | null } | null>(null);
  const [pendingDeletion, setPendingDeletion] = useState<R | null>(null);
  const [deleting, setDeleting] = useState(false);

  const confirmDelete = async () => {
    if (!pendingDeletion || deleting) return;
    setDeleting(true);
    try {
      await remove(pendingDeletion.id);
      toastSuccess(removedText);
      setPendingDeletion(null);
      reload();
    } catch (failure) {
      toastError(failure);
    } finally {
      setDeleting(false);
    }
  };

  return {
    ...state,
    editing,
    openForm: (record) => setEditing({ record }),
    closeForm: () => setEditing(null),
    saved: () => {
      setEditing(null);
      reload();
    },
    pendingDeletion,
    deleting,
    askDelete: setPendingDeletion,
    cancelDelete: () => setPendingDeletion(null),
    confirmDelete,
  };
}
