import type { ReactNode } from 'react';
import { colorName } from './colorNames';
import { useFieldLabel } from './Field';

export interface ChipOption {
  value: string;
  label: string;
  hint?: string;
}

interface ChipChoiceProps {
  options: ChipOption[];
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
}

/** A row of chips, announced as a group named by the field it stands in. */
function ChipRow({ children }: { children: ReactNode }) {
  const label = useFieldLabel();
  return (
    <div className="chip-row" role={label ? 'group' : undefined} aria-label={label}>
      {children}
    </div>
  );
}

/** Single choice among pill buttons; choosing the active one again keeps it chosen. */
export function ChipChoice({ options, value, onChange, disabled = false }: ChipChoiceProps) {
  return (
    <ChipRow>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          className={option.value === value ? 'chip active' : 'chip'}
          aria-pressed={option.value === value}
          title={option.hint}
          disabled={disabled}
          onClick={() => onChange(option.value)}
        >
          {option.label}
        </button>
      ))}
    </ChipRow>
  );
}

interface IconChipsProps {
  icons: string[];
  value: string;
  onChange: (icon: string) => void;
}

export function IconChips({ icons, value, onChange }: IconChipsProps) {
  return (
    <ChipRow>
      {icons.map((icon) => (
        <button
          key={icon}
          type="button"
          className={icon === value ? 'chip icon active' : 'chip icon'}
          aria-pressed={icon === value}
          onClick={() => onChange(icon)}
        >
          {icon}
        </button>
      ))}
    </ChipRow>
  );
}

interface ColorChipsProps {
  colors: string[];
  value: string;
  onChange: (color: string) => void;
  allowDefault?: boolean;
}

/** Colour dots, optionally led by a "默认" chip that stands for the empty value. */
export function ColorChips({ colors, value, onChange, allowDefault = false }: ColorChipsProps) {
  return (
    <ChipRow>
      {allowDefault && (
        <button
          type="button"
          className={value === '' ? 'chip sm active' : 'chip sm'}
          aria-pressed={value === ''}
          onClick={() => onChange('')}
        >
          默认
        </button>
      )}
      {colors.map((color) => (
        <button
          key={color}
          type="button"
          className={color === value ? 'color-dot active' : 'color-dot'}
          style={{ background: color }}
          title={color}
          aria-label={colorName(color)}
          aria-pressed={color === value}
          onClick={() => onChange(color)}
        />
      ))}
    </ChipRow>
  );
}
