import { useRef, useState, type ReactNode } from 'react';
import { ConfirmModal, useFocusTrap } from '../../core/ui';
import { textLimitProblem } from '../../core/utils';
import { useOverlayClose } from '../../core/ui/overlay';
import { MOODS } from '../dayRecordRules';
import { codePointCount } from './planKit';
import '../kit.css';

interface BottomSheetProps {
  /** Accessible name of the sheet. */
  label: string;
  className?: string;
  /** Escape and a click outside call this (the caller ignores it while busy). */
  onClose: () => void;
  children: ReactNode;
}

/** A panel docked at the bottom over a dimming overlay; it takes the focus and keeps it inside. */
export function BottomSheet({ label, className, onClose, children }: BottomSheetProps) {
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(true, panel, 'panel', onClose);
  const overlay = useOverlayClose(onClose);
  return (
    <div className="modal-overlay bottom-sheet-overlay" {...overlay}>
      <div
        ref={panel}
        className={className ? `bottom-sheet ${className}` : 'bottom-sheet'}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
      >
        {children}
      </div>
    </div>
  );
}

interface SheetHeadProps {
  icon: ReactNode;
  title: ReactNode;
  sub: ReactNode;
  /** Shown after the texts, at the right end. */
  children?: ReactNode;
}

/** The head of a sheet: the icon, the title over its sub line, then any extra control. */
export function SheetHead({ icon, title, sub, children }: SheetHeadProps) {
  return (
    <div className="sheet-head">
      <span className="sheet-head__icon" aria-hidden="true">
        {icon}
      </span>
      <div className="sheet-head__text">
        <div className="sheet-head__title">{title}</div>
        <div className="sheet-head__sub">{sub}</div>
      </div>
      {children}
    </div>
  );
}

interface UndoTexts {
  undoTitle: string;
  undoContent: string;
  undoConfirm: string;
  undoCancel: string;
}

interface UndoConfirmProps {
  open: boolean;
  texts: UndoTexts;
  onClose: () => void;
  onUndo?: () => void;
}

/** The danger confirmation before a completion is taken back; confirming closes it, then undoes. */
export function UndoConfirm({ open, texts, onClose, onUndo }: UndoConfirmProps) {
  return (
    <ConfirmModal
      open={open}
      title={texts.undoTitle}
      content={texts.undoContent}
      confirmText={texts.undoConfirm}
      cancelText={texts.undoCancel}
      danger
      onConfirm={() => {
        onClose();
        onUndo?.();
      }}
      onClose={onClose}
    />
  );
}

interface MoodChipsProps {
  value: number;
  disabled?: boolean;
  onChange: (mood: number) => void;
}

/** One chip per mood, emoji over label; the chosen one is marked. */
export function MoodChips({ value, disabled = false, onChange }: MoodChipsProps) {
  return (
    <div className="mood-chips">
      {MOODS.map((mood) => (
        <button
          key={mood.value}
          type="button"
          className={mood.value === value ? 'mood-chip active' : 'mood-chip'}
          aria-pressed={mood.value === value}
          disabled={disabled}
          onClick={() => onChange(mood.value)}
        >
          <span className="mood-chip__emoji" aria-hidden="true">
            {mood.emoji}
          </span>
          <span>{mood.label}</span>
        </button>
      ))}
    </div>
  );
}

interface CountedTextAreaProps {
  label: string;
  /** The field's short name in the line that says what to remove. */
  name: string;
  value: string;
  rows: number;
  /** The most characters the service takes: longer text stays whole, and the line under it says what to remove. */
  max: number;
  placeholder: string;
  disabled?: boolean;
  onChange: (text: string) => void;
}

/** A labelled text area with the "<code points>/<limit>" counter under it. */
export function CountedTextArea({ label, name, value, rows, max, placeholder, disabled, onChange }: CountedTextAreaProps) {
  const tooLong = textLimitProblem([{ label: name, text: value, max }]);
  return (
    <div className="sheet-field">
      <span className="sheet-field__label">{label}</span>
      <textarea
        className="field"
        rows={rows}
        aria-label={label}
        value={value}
        aria-invalid={tooLong !== ''}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
      />
      <span className="sheet-field__count">{`${codePointCount(value)}/${max}`}</span>
      {tooLong && <span className="form-error">{tooLong}</span>}
    </div>
  );
}

export const DISCARD_TEXTS = { title: '放弃未保存的内容？', confirm: '放弃', cancel: '继续编辑' } as const;

/**
 * Closing a sheet that holds unsaved, non-empty changes asks first; without
 * such changes it closes at once. `requestClose` is what Escape and a press
 * outside call; `confirm` is the question, to be rendered with the sheet.
 */
export function useDiscardGuard(dirty: boolean, discard: () => void) {
  const [asking, setAsking] = useState(false);
  const requestClose = () => {
    if (dirty) setAsking(true);
    else discard();
  };
  const confirm = (
    <ConfirmModal
      open={asking}
      title={DISCARD_TEXTS.title}
      confirmText={DISCARD_TEXTS.confirm}
      cancelText={DISCARD_TEXTS.cancel}
      danger
      onConfirm={() => {
        setAsking(false);
        discard();
      }}
      onClose={() => setAsking(false)}
    />
  );
  return { requestClose, confirm };
}
