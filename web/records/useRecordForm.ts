import { useEffect, useRef, useState } from 'react';
import { toastError, toastSuccess } from '../core/ui';

/**
 * A record form's fields, error line and busy flag. Each opening (and a new
 * record while open) starts from `initial`; a save checks, sends, toasts and
 * reports, and a failed send keeps the form open with its input.
 */
export function useRecordForm<F>(open: boolean, record: unknown, initial: () => F, onSaved: () => void) {
  const [form, setForm] = useState<F>(initial);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const start = useRef(initial);
  start.current = initial;

  useEffect(() => {
    if (!open) return;
    setForm(start.current());
    setError('');
    setBusy(false);
  }, [open, record]);

  const set = (changes: Partial<F>) => setForm((current) => ({ ...current, ...changes }));

  const save = async (problem: string | null, send: () => Promise<unknown>, doneText: string) => {
    if (problem) {
      setError(problem);
      return;
    }
    setError('');
    setBusy(true);
    try {
      await send();
      toastSuccess(doneText);
      onSaved();
    } catch (failure) {
      toastError(failure);
      setBusy(false);
    }
  };

  return { form, set, error, busy, save };
}
