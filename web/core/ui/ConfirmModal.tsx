import { useId, useRef, type ReactNode } from 'react';
import { useAutoFocus, useFocusTrap } from './focus';
import { useOverlayClose } from './overlay';

interface ConfirmModalProps {
  open: boolean;
  title: string;
  content?: ReactNode;
  confirmText?: string;
  cancelText?: string;
  danger?: boolean;
  busy?: boolean;
  onConfirm: () => void;
  onClose: () => void;
}

export function ConfirmModal(props: ConfirmModalProps) {
  if (!props.open) return null;
  return <OpenConfirmModal {...props} />;
}

function OpenConfirmModal({
  title,
  content,
  confirmText = '确定',
  cancelText = '取消',
  danger = false,
  busy = false,
  onConfirm,
  onClose,
}: ConfirmModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  const confirmButton = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const close = () => {
    if (!busy) onClose();
  };
  useFocusTrap(true, panel, 'first', close);
  useAutoFocus(true, confirmButton);
  const overlay = useOverlayClose(close);

  return (
    <div className="modal-overlay modal-overlay--center" {...overlay}>
      <div
        ref={panel}
        className="modal-panel modal-panel--confirm"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
      >
        <div id={titleId} className="confirm-title">
          {title}
        </div>
        {content !== undefined && content !== null && <div className="confirm-text">{content}</div>}
        <div className="modal-actions">
          <span className="modal-actions__gap" />
          <button type="button" className="btn" onClick={onClose} disabled={busy}>
            {cancelText}
          </button>
          <button
            type="button"
            className={danger ? 'btn danger' : 'btn primary'}
            onClick={onConfirm}
            disabled={busy}
            ref={confirmButton}
          >
            {confirmText}
          </button>
        </div>
      </div>
    </div>
  );
}
