import { createContext, useContext, type ReactNode } from 'react';
import { InfoHint } from './InfoHint';

/** The label of the `Field` around a control, so that a group of choices can carry it. */
const FieldLabel = createContext<string | undefined>(undefined);

export const useFieldLabel = (): string | undefined => useContext(FieldLabel);

interface FieldProps {
  label: string;
  hint?: string;
  row?: boolean;
  stack?: boolean;
  reserveHint?: boolean;
  children?: ReactNode;
}

/** A labelled control: a row (label, hint column, control) or stacked (label above the control). */
export function Field({ label, hint, row = true, stack = false, reserveHint = true, children }: FieldProps) {
  if (stack || !row) {
    return (
      <div className="form-field form-field--stack">
        <div className="form-field__label">
          <span>{label}</span>
          {hint && <InfoHint text={hint} label={label} />}
        </div>
        <div className="form-field__control">
          <FieldLabel.Provider value={label}>{children}</FieldLabel.Provider>
        </div>
      </div>
    );
  }
  return (
    <div className="form-field form-field--row">
      <span className="form-field__label">{label}</span>
      {hint ? <InfoHint text={hint} label={label} /> : reserveHint && <InfoHint text="" mark="" />}
      <div className="form-field__control">
        <FieldLabel.Provider value={label}>{children}</FieldLabel.Provider>
      </div>
    </div>
  );
}
