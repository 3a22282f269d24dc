import { Field } from '../core/ui';
import { isOverLimit, type TextLimit } from '../core/utils';

interface TextFieldProps {
  /** The field's label, text and the most characters the service takes: longer text stays whole. */
  limit: TextLimit;
  placeholder: string;
  onChange: (value: string) => void;
}

/** A labelled one-line text input of a record form; the form says what to remove when it is too long. */
export function TextField({ limit, placeholder, onChange }: TextFieldProps) {
  return (
    <Field label={limit.label}>
      <input
        className="field"
        aria-label={limit.label}
        aria-invalid={isOverLimit(limit.text, limit.max)}
        placeholder={placeholder}
        value={limit.text}
        onChange={(event) => onChange(event.target.value)}
      />
    </Field>
  );
}
