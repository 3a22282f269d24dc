import { Field } from '../core/ui';

interface TextFieldProps {
  label: string;
  maxLength: number;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
}

/** A labelled one-line text input of a record form. */
export function TextField({ label, maxLength, placeholder, value, onChange }: TextFieldProps) {
  return (
    <Field label={label}>
      <input
        className="field"
        aria-label={label}
        maxLength={maxLength}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </Field>
  );
}
