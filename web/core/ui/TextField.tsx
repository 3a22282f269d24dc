import { isOverLimit, type TextLimit } from '../utils';
import { Field } from './Field';

interface LimitedInputProps {
  /** The field's name (its accessible name), its text and the most characters the service takes. */
  limit: TextLimit;
  placeholder?: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  /** Marked invalid for a reason of the form's own too (a required text left blank). */
  invalid?: boolean;
}

/**
 * A one-line text input that keeps whatever is typed or pasted: text over its
 * limit stays whole and is marked invalid while the form says what to remove.
 */
export function LimitedInput({ limit, placeholder, onChange, disabled = false, invalid = false }: LimitedInputProps) {
  return (
    <input
      className="field"
      aria-label={limit.label}
      aria-invalid={invalid || (!disabled && isOverLimit(limit.text, limit.max))}
      placeholder={placeholder}
      value={limit.text}
      disabled={disabled}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

/** A labelled `LimitedInput` of a form; `stack` puts the label above it. */
export function TextField({ stack = false, ...props }: LimitedInputProps & { stack?: boolean }) {
  return (
    <Field label={props.limit.label} stack={stack}>
      <LimitedInput {...props} />
    </Field>
  );
}
