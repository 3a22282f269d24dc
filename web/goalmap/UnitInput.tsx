import { createPortal } from 'react-dom';
import { useLayer } from '../core/ui/layers';
import { useAnchoredPopup } from '../core/ui/useAnchoredPopup';
import { isOverLimit } from '../core/utils';
import { COMMON_UNITS, placeUnitList } from './goalForm';
import './goalmap.css';

interface UnitInputProps {
  value: string;
  onChange: (unit: string) => void;
  placeholder?: string;
  ariaLabel?: string;
  /** The most characters the service takes; longer text stays whole, marked invalid (the form says what to remove). */
  maxLength?: number;
  disabled?: boolean;
}

/** A unit text field with a list of common units (a popover, or a bottom sheet on narrow screens). */
export function UnitInput({
  value,
  onChange,
  placeholder = '单位',
  ariaLabel = '单位',
  maxLength = 20,
  disabled = false,
}: UnitInputProps) {
  const { open, sheet, anchor: field, popup: list, show, hide, style: listStyle } = useAnchoredPopup<HTMLDivElement>(placeUnitList);

  const toggle = () => {
    if (disabled) return;
    if (open) {
      hide();
      return;
    }
    show();
  };

  // Escape closes the list and goes no further, so the form around it stays open.
  useLayer(open, (event) => {
    if (event.key !== 'Escape') return false;
    event.preventDefault();
    event.stopPropagation();
    hide();
    return true;
  });

  return (
    <div ref={field} className="unit-input">
      <input
        className="field"
        value={value}
        aria-invalid={isOverLimit(value, maxLength)}
        placeholder={placeholder}
        aria-label={ariaLabel}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
      />
      <button
        type="button"
        className="unit-input__toggle"
        aria-label={`${ariaLabel}：选择常用单位`}
        aria-haspopup="listbox"
        aria-expanded={open}
        disabled={disabled}
        onClick={toggle}
      >
        <svg width="12" height="12" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
          <path d="M6 9l6 6 6-6" stroke="currentColor" strokeWidth={2} fill="none" strokeLinecap="round" />
        </svg>
      </button>
      {open &&
        createPortal(
          <div
            ref={list}
            className={sheet ? 'unit-list unit-list--sheet' : 'unit-list'}
            style={listStyle}
            role="listbox"
            aria-label={ariaLabel}
          >
            <div className="unit-list__caption muted">常用单位</div>
            {COMMON_UNITS.map((unit) => (
              <div
                key={unit}
                role="option"
                aria-selected={unit === value}
                className={unit === value ? 'unit-list__option unit-list__option--selected' : 'unit-list__option'}
                onClick={() => {
                  onChange(unit);
                  hide();
                }}
              >
                {unit}
              </div>
            ))}
          </div>,
          document.body,
        )}
    </div>
  );
}
