import { useEffect, useRef, useState } from 'react';
import { textLimitProblem, type TextLimit } from '../utils';
import { toastError, toastSuccess } from './toast';

interface RecordFormOptions<F> {
  open: boolean;
  /** What the form edits; each opening, and a new value while open, starts the form again from `initial`. */
  record: unknown;
  initial: () => F;
  /** After a successful save; the caller closes the form. */
  onSaved: () => void;
  /** The form's texts the service limits. */
  limits?: (form: F) => TextLimit[];
  /** After the service refused the save (the form stays open with its input). */
  onRefused?: (failure: unknown) => void;
}

/**
 * A record form's fields, error line and busy flag. A save checks, sends, toasts
 * and reports, and a failed send keeps the form open with its input. A text over
 * its limit is said at once and keeps the form from being sent.
 */
export function useRecordForm<F>({ open, record, initial, onSaved, limits = () => [], onRefused }: RecordFormOptions<F>) {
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
  const tooLong = textLimitProblem(limits(form));

  const save = async (problem: string | null, send: () => Promise<unknown>, doneText: string) => {
    if (tooLong) return;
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
      onRefused?.(failure);
    }
  };

  return { form, set, error: tooLong || error, busy, save };
}
