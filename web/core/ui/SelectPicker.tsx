import { useCallback, useEffect, useId, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useLayer } from './layers';
import { useAnchoredPopup } from './useAnchoredPopup';
import {
  clampActive,
  filterOptions,
  isSearchable,
  moveActive,
  noMatchText,
  placePicker,
  type SelectOption,
} from './selectPickerModel';

export type { SelectOption } from './selectPickerModel';

interface SelectPickerProps {
  value: string;
  options: SelectOption[];
  onChange: (value: string) => void;
  disabled?: boolean;
  placeholder?: string;
  ariaLabel?: string;
  searchable?: boolean;
}

const isPrintable = (event: KeyboardEvent) =>
  event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;

/** A field-like button that opens a searchable list box (a bottom sheet on narrow screens). */
export function SelectPicker({
  value,
  options,
  onChange,
  disabled = false,
  placeholder = '请选择',
  ariaLabel = '请选择',
  searchable,
}: SelectPickerProps) {
  const { open, sheet, placed, anchor: trigger, popup, show, hide, style: popupStyle } = useAnchoredPopup<HTMLButtonElement>(placePicker);
  const [search, setSearch] = useState('');
  const [active, setActive] = useState(-1);
  const list = useRef<HTMLUListElement>(null);
  const searchField = useRef<HTMLInputElement>(null);
  const listId = useId();

  const withSearch = isSearchable(searchable, options.length);
  const listed = useMemo(() => filterOptions(options, search), [options, search]);
  const selected = options.find((option) => option.value === value);

  const close = useCallback(() => {
    hide();
    trigger.current?.focus();
  }, [hide, trigger]);

  const choose = (option: SelectOption) => {
    onChange(option.value);
    close();
  };

  const openPicker = () => {
    if (disabled) return;
    const start = filterOptions(options, '');
    const selectedIndex = start.findIndex((option) => option.value === value);
    setSearch('');
    setActive(selectedIndex >= 0 ? selectedIndex : start.length > 0 ? 0 : -1);
    show();
  };

  useEffect(() => {
    setActive((current) => clampActive(current, listed.length));
  }, [listed.length]);

  const ready = open && (sheet || placed);
  useEffect(() => {
    if (ready) list.current?.focus();
  }, [ready]);

  useEffect(() => {
    if (!open || active < 0) return;
    const option = list.current?.querySelector<HTMLElement>(`[data-index="${active}"]`);
    option?.scrollIntoView?.({ block: 'nearest' });
  }, [open, active]);

  useLayer(open, (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      if (withSearch && search !== '') setSearch('');
      else close();
      return true;
    }
    if (event.isComposing || !popup.current?.contains(event.target as Node)) return false;
    const inSearchField = event.target === searchField.current;
    if (withSearch && !inSearchField && isPrintable(event)) {
      event.preventDefault();
      setSearch((text) => text + event.key);
      return true;
    }
    if (withSearch && !inSearchField && event.key === 'Backspace') {
      event.preventDefault();
      setSearch((text) => text.slice(0, -1));
      return true;
    }
    if (event.key === 'Enter') {
      event.preventDefault();
      if (listed[active]) choose(listed[active]);
      return true;
    }
    // Tab walks the options; it never leaves the open list.
    if (event.key === 'Tab') event.preventDefault();
    const next = moveActive(event.key, event.shiftKey, active, listed.length);
    if (next === undefined) return event.key === 'Tab';
    event.preventDefault();
    setActive(next);
    return true;
  });

  // The name holds the shown text, so speech input finds the button by what it reads.
  const shown = selected ? selected.label : placeholder;
  return (
    <>
      <button
        ref={trigger}
        type="button"
        className="field sp-trigger"
        aria-label={shown === ariaLabel ? shown : `${ariaLabel}：${shown}`}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        disabled={disabled}
        onClick={() => (open ? hide() : openPicker())}
      >
        <span className={selected ? 'sp-value' : 'sp-value sp-placeholder'}>{shown}</span>
        <span className={open ? 'sp-chevron sp-chevron--open' : 'sp-chevron'} aria-hidden="true" />
      </button>
      {open &&
        createPortal(
          <div ref={popup} className={sheet ? 'sp-popup sp-popup--sheet' : 'sp-popup'} style={popupStyle}>
            {withSearch && (
              <input
                ref={searchField}
                className="field sp-search"
                placeholder="搜索…"
                aria-label="搜索"
                value={search}
                onChange={(event) => setSearch(event.target.value)}
              />
            )}
            <ul
              ref={list}
              id={listId}
              className="sp-list"
              role="listbox"
              aria-label={ariaLabel}
              tabIndex={-1}
              aria-activedescendant={active >= 0 ? `${listId}-${active}` : undefined}
            >
              {listed.map((option, index) => (
                <li
                  key={option.value}
                  id={`${listId}-${index}`}
                  data-index={index}
                  role="option"
                  aria-selected={option.value === value}
                  className={[
                    'sp-option',
                    index === active ? 'sp-option--active' : '',
                    option.value === value ? 'sp-option--selected' : '',
                  ].join(' ').trim()}
                  onMouseEnter={() => setActive(index)}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(option)}
                >
                  <span className="sp-option__label">{option.label}</span>
                  {option.value === value && <span className="sp-option__check" aria-hidden="true">✓</span>}
                </li>
              ))}
              {withSearch && search.trim() !== '' && listed.length === 0 && (
                <li className="sp-empty" role="presentation">
                  {noMatchText(search)}
                </li>
              )}
            </ul>
          </div>,
          document.body,
        )}
    </>
  );
}
