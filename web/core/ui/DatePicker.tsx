import { useState } from 'react';
import { createPortal } from 'react-dom';
import { tabbables } from './focus';
import { useLayer } from './layers';
import { useAnchoredPopup } from './useAnchoredPopup';
import { WEEKDAY_CHARS, weekdayLabel } from '../utils';
import { useToday } from './useServiceDay';
import {
  inRange,
  isAtMax,
  isAtMin,
  monthCells,
  monthOf,
  placeDatePopover,
  shiftMonth,
  type YearMonth,
} from './datePickerModel';
import './DatePicker.css';

interface DatePickerProps {
  /** A day text, or the empty text for none. */
  value: string;
  onChange: (day: string) => void;
  min?: string;
  max?: string;
  disabled?: boolean;
  placeholder?: string;
  ariaLabel?: string;
  /** Whether "清除" may empty a set day; off where a day is required. */
  clearable?: boolean;
  /** The service's day, which "今天" sets and the grid marks; the device's own day while it is not known. */
  today?: string;
}

/** A day field whose month grid opens in a popover (a bottom sheet on narrow screens). */
export function DatePicker({
  value,
  onChange,
  min,
  max,
  disabled = false,
  placeholder = '选择日期',
  ariaLabel = '选择日期',
  clearable = true,
  today: serviceDay = '',
}: DatePickerProps) {
  const {
    open,
    sheet,
    anchor: trigger,
    popup: popover,
    show,
    hide,
    style: popoverStyle,
  } = useAnchoredPopup<HTMLButtonElement>(placeDatePopover);
  const today = useToday(serviceDay);
  const [shown, setShown] = useState<YearMonth>(() => monthOf(value || today));

  const close = (focusTrigger: boolean) => {
    hide();
    if (focusTrigger) trigger.current?.focus();
  };

  const openPopover = () => {
    if (disabled) return;
    setShown(shiftMonth(monthOf(value || today), 0, min, max));
    show();
  };

  const choose = (day: string) => {
    onChange(day);
    close(true);
  };

  // Escape closes only the popover: the layer takes it before the form or sheet around it.
  // Tab walks the popover's buttons and stays inside it.
  useLayer(open, (event) => {
    if (event.key === 'Tab') {
      cycleFocus(event, popover.current);
      return true;
    }
    if (event.key !== 'Escape') return false;
    event.preventDefault();
    event.stopPropagation();
    close(true);
    return true;
  });

  const shownText = value ? `${value} ${weekdayLabel(value)}` : placeholder;
  return (
    <>
      <button
        ref={trigger}
        type="button"
        className="field dp-trigger"
        aria-label={triggerName(ariaLabel, shownText)}
        aria-haspopup="dialog"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => (open ? close(false) : openPopover())}
      >
        <span className={value ? 'dp-value' : 'dp-value dp-placeholder'}>
          {shownText}
        </span>
        <CalendarIcon />
      </button>
      {open &&
        createPortal(
          <div
            ref={popover}
            className={sheet ? 'dp-popover dp-popover--sheet' : 'dp-popover'}
            style={popoverStyle}
            role="dialog"
            aria-label={ariaLabel}
          >
            <div className="dp-head">
              <button
                type="button"
                className="dp-nav"
                aria-label="上个月"
                disabled={isAtMin(shown, min)}
                onClick={() => setShown(shiftMonth(shown, -1, min, max))}
              >
                ‹
              </button>
              <span className="dp-month">{`${shown.year}年${shown.month}月`}</span>
              <button
                type="button"
                className="dp-nav"
                aria-label="下个月"
                disabled={isAtMax(shown, max)}
                onClick={() => setShown(shiftMonth(shown, 1, min, max))}
              >
                ›
              </button>
            </div>
            <div className="dp-grid dp-weekdays" aria-hidden="true">
              {WEEKDAY_CHARS.map((char) => (
                <span key={char}>{char}</span>
              ))}
            </div>
            <div className="dp-grid">
              {monthCells(shown).map((day, index) =>
                day === null ? (
                  <span key={`blank-${index}`} />
                ) : (
                  <button
                    key={day}
                    type="button"
                    className={['dp-day', day === value ? 'dp-day--selected' : '', day === today ? 'dp-day--today' : '']
                      .join(' ')
                      .trim()}
                    aria-pressed={day === value}
                    aria-label={day}
                    disabled={!inRange(day, min, max)}
                    onClick={() => choose(day)}
                  >
                    {Number(day.slice(8))}
                  </button>
                ),
              )}
            </div>
            <div className="dp-foot">
              {value && clearable && (
                <button type="button" className="btn ghost sm" onClick={() => choose('')}>
                  清除
                </button>
              )}
              <span className="modal-actions__gap" />
              <button type="button" className="btn sm" disabled={!inRange(today, min, max)} onClick={() => choose(today)}>
                今天
              </button>
            </div>
          </div>,
          document.body,
        )}
    </>
  );
}

/**
 * The trigger's name says what it is for and what it shows: a name without the day would
 * hide the day from a screen reader and from speech input, which goes by the words shown.
 */
function triggerName(ariaLabel: string, shownText: string): string {
  return shownText.includes(ariaLabel) ? shownText : `${ariaLabel} ${shownText}`;
}

function cycleFocus(event: KeyboardEvent, panel: HTMLElement | null): void {
  if (!panel) return;
  const items = tabbables(panel);
  if (items.length === 0) return;
  event.preventDefault();
  const index = items.indexOf(document.activeElement as HTMLElement);
  const next = index < 0 ? 0 : (index + (event.shiftKey ? -1 : 1) + items.length) % items.length;
  items[next].focus();
}

function CalendarIcon() {
  return (
    <svg className="dp-icon" width={16} height={16} viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <rect x="3.5" y="5" width="17" height="15" rx="2.5" fill="none" stroke="currentColor" strokeWidth={1.8} />
      <path d="M3.5 10h17M8 3v4M16 3v4" stroke="currentColor" strokeWidth={1.8} strokeLinecap="round" />
    </svg>
  );
}
