import type { MouseEvent, ReactNode } from 'react';
import { InfoHint } from './InfoHint';

interface ToggleProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: ReactNode;
  hint?: string;
}

// A click on the hint opens the hint; it must not reach the label and flip the box.
const keepHintClick = (event: MouseEvent) => event.preventDefault();

export function Toggle({ checked, onChange, label, hint }: ToggleProps) {
  return (
    <label className="toggle-line">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>{label}</span>
      {hint && (
        <span onClick={keepHintClick}>
          <InfoHint text={hint} label={typeof label === 'string' ? label : undefined} />
        </span>
      )}
    </label>
  );
}
