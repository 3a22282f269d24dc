import './AddIconButton.css';

export function PlusIcon({ size = 15 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <path d="M12 5v14M5 12h14" stroke="currentColor" strokeWidth={2} strokeLinecap="round" fill="none" />
    </svg>
  );
}

interface AddIconButtonProps {
  label: string;
  onClick: () => void;
  className?: string;
}

/** The round "+" button at the end of a card's title row. */
export function AddIconButton({ label, onClick, className }: AddIconButtonProps) {
  return (
    <button
      type="button"
      className={className ? `flip-btn ${className}` : 'flip-btn'}
      title={label}
      aria-label={label}
      onClick={onClick}
    >
      <PlusIcon />
    </button>
  );
}
