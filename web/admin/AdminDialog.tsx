import { useRef, type ReactNode } from 'react';
import { useFocusTrap } from '../core/ui';
import { useOverlayClose } from '../core/ui/overlay';

interface AdminDialogProps {
  title: string;
  onClose: () => void;
  children: ReactNode;
}

/** The console's dialog: closes on Escape and on a click on the backdrop. */
export function AdminDialog({ title, onClose, children }: AdminDialogProps) {
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(true, panel, 'first', onClose);
  const overlay = useOverlayClose(onClose);
  return (
    <div className="adm-backdrop" {...overlay}>
      <div ref={panel} className="adm-dialog" role="dialog" aria-modal="true" aria-label={title} tabIndex={-1}>
        <h2>{title}</h2>
        {children}
      </div>
    </div>
  );
}

/** A labelled control of a console form; `wide` lies across both columns. */
export function AdmField({ label, wide = false, children }: { label: string; wide?: boolean; children: ReactNode }) {
  return (
    <label className={wide ? 'adm-field adm-field--wide' : 'adm-field'}>
      <span className="adm-field__label">{label}</span>
      {children}
    </label>
  );
}

/** A console form's error line and its "取消" and submit buttons. */
export function DialogFooter({ error, busy, submitLabel, onClose }: {
  error: string | null;
  busy: boolean;
  submitLabel: string;
  onClose: () => void;
}) {
  return (
    <>
      {error && <div className="adm-form-error adm-field--wide">{error}</div>}
      <div className="adm-dialog-actions adm-field--wide">
        <button type="button" className="btn" onClick={onClose}>
          取消
        </button>
        <button type="submit" className="btn primary" disabled={busy}>
          {submitLabel}
        </button>
      </div>
    </>
  );
}
