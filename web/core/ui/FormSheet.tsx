import { useRef, type FormEvent, type ReactNode } from 'react';
import { useFocusTrap } from './focus';
import { InfoHint } from './InfoHint';
import { useOverlayClose } from './overlay';

interface FormSheetProps {
  open: boolean;
  title: ReactNode;
  hint?: string;
  submitLabel: ReactNode;
  submitDisabled?: boolean;
  busy?: boolean;
  error?: string | null;
  variant?: 'sheet' | 'drawer' | 'center';
  /** The form checks its fields itself: the browser's own checks and bubbles stay off. */
  noValidate?: boolean;
  onClose: () => void;
  onSubmit: () => void;
  children?: ReactNode;
}

/** A form panel over a dimming overlay: a dialog, a bottom sheet on narrow screens, or a side drawer. */
export function FormSheet(props: FormSheetProps) {
  if (!props.open) return null;
  return <OpenFormSheet {...props} />;
}

function OpenFormSheet({
  title,
  hint,
  submitLabel,
  submitDisabled = false,
  busy = false,
  error,
  variant = 'sheet',
  noValidate = false,
  onClose,
  onSubmit,
  children,
}: FormSheetProps) {
  const panel = useRef<HTMLDivElement>(null);
  const close = () => {
    if (!busy) onClose();
  };
  useFocusTrap(true, panel, 'panel', close);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy && !submitDisabled) onSubmit();
  };
  const overlay = useOverlayClose(close);
  const titleText = typeof title === 'string' ? title : undefined;

  return (
    <div className={`modal-overlay modal-overlay--${variant}`} {...overlay}>
      <div
        ref={panel}
        className={`modal-panel modal-panel--${variant}`}
        role="dialog"
        aria-modal="true"
        aria-label={titleText}
        tabIndex={-1}
      >
        <form className="modal-form" noValidate={noValidate} onSubmit={submit}>
          <div className="modal-title">
            <h2>{title}</h2>
            {hint && <InfoHint text={hint} label={titleText} />}
          </div>
          <div className="modal-body">{children}</div>
          {error && <div className="form-error">{error}</div>}
          <div className="modal-actions">
            <span className="modal-actions__gap" />
            <button type="button" className="btn" onClick={onClose} disabled={busy}>
              取消
            </button>
            <button type="submit" className="btn primary" disabled={busy || submitDisabled}>
              {submitLabel}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}
