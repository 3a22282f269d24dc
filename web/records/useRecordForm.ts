import { useEffect, useRef, useState } from 'react';
import { toastError, toastSuccess } from '../core/ui';
import { textLimitProblem, type TextLimit } from '../core/utils';

/**
 * A record form's fields, error line and busy flag. Each opening (and a new
 * record while open) starts from `initial`; a save checks, sends, toasts and
 * reports, and a failed send keeps the form open with its input. A text over
 * its limit (`limits`) is said at once and keeps the form from being sent.
 */
export function useRecordForm<F>(
  open: boolean,
  record: unknown,
  initial: () => F,
  onSaved: () => void,
  limits: (form: F) => TextLimit[] = () => [],
) {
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
    }
  };

  return { form, set, error: tooLong || error, busy, save };
}
