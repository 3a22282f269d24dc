import { useEffect, useRef, type KeyboardEvent, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { useFocusTrap } from '../core/ui';
import { menuPlace, type MenuItem } from './nodeMenu';
import './goalmap.css';

interface NodeActionMenuProps {
  title: string;
  kindLabel: string;
  mobile: boolean;
  /** Window pixels. */
  x: number;
  y: number;
  items: MenuItem[];
  onClose: () => void;
}

/** The arrow keys' moves among a menu's items: the next, the previous, the first, the last. */
const ITEM_MOVES: Record<string, (at: number, count: number) => number> = {
  ArrowDown: (at, count) => (at + 1) % count,
  ArrowUp: (at, count) => (at - 1 + count) % count,
  Home: () => 0,
  End: (_, count) => count - 1,
};

/** Moves the focus among the buttons of a menu or sheet by the arrow keys, Home and End. */
function moveAmongItems(event: KeyboardEvent<HTMLElement>) {
  const move = ITEM_MOVES[event.key];
  if (!move || event.altKey || event.ctrlKey || event.metaKey) return;
  const items = Array.from(event.currentTarget.querySelectorAll<HTMLButtonElement>('button'));
  if (items.length === 0) return;
  event.preventDefault();
  items[move(items.indexOf(document.activeElement as HTMLButtonElement), items.length)].focus();
}

/**
 * One button per item, for the menu and the sheet alike: they differ only in the
 * class block their buttons' classes are named under and in the menu's item role.
 */
function ItemButtons({ items, block, itemRole, onChoose }: {
  items: MenuItem[];
  block: 'node-menu' | 'node-menu-sheet';
  itemRole?: 'menuitem';
  onChoose: (event: MouseEvent, item: MenuItem) => void;
}) {
  return (
    <>
      {items.map((item) => (
        <button
          key={item.key}
          type="button"
          role={itemRole}
          className={item.danger ? `${block}__item ${block}__item--danger` : `${block}__item`}
          onClick={(event) => onChoose(event, item)}
        >
          {item.label}
        </button>
      ))}
    </>
  );
}

/**
 * The actions of a goal, plan or link: a small menu at the pointer, or a bottom
 * sheet on phones. A click of the pointer counts only after a pointer-down that
 * came after the menu opened, so the lift that ends the opening long-press neither
 * closes it nor chooses an item; a click of the keyboard (Enter, Space) always counts.
 * The first item takes the focus, the arrows move it, Escape closes, and the focus
 * goes back to the card (or row) the menu was opened on.
 */
export function NodeActionMenu({ title, kindLabel, mobile, x, y, items, onClose }: NodeActionMenuProps) {
  const openedAt = useRef(performance.now());
  const lastPointerDown = useRef(0);

  useEffect(() => {
    const down = () => (lastPointerDown.current = performance.now());
    window.addEventListener('pointerdown', down, true);
    return () => window.removeEventListener('pointerdown', down, true);
  }, []);

  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(true, panel, 'first', onClose);

  // A click from the keyboard carries no click count.
  const counts = (event: MouseEvent) => event.detail === 0 || lastPointerDown.current > openedAt.current;
  const choose = (event: MouseEvent, item: MenuItem) => {
    if (!counts(event)) return;
    onClose();
    item.onSelect();
  };
  const backdropClick = (event: MouseEvent) => {
    if (event.target !== event.currentTarget) return;
    if (counts(event)) onClose();
  };
  const name = `${kindLabel}「${title}」操作`;

  if (mobile) {
    return createPortal(
      <div className="node-menu-sheet-backdrop" onClick={backdropClick}>
        <div
          ref={panel}
          className="node-menu-sheet"
          role="dialog"
          aria-modal="true"
          aria-label={name}
          tabIndex={-1}
          onKeyDown={moveAmongItems}
          onClickCapture={(event) => {
            if (!counts(event)) {
              event.preventDefault();
              event.stopPropagation();
            }
          }}
        >
          <div className="node-menu-sheet__title muted">{title}</div>
          <ItemButtons items={items} block="node-menu-sheet" onChoose={choose} />
          <button type="button" className="node-menu-sheet__cancel muted" onClick={(event) => counts(event) && onClose()}>
            取消
          </button>
        </div>
      </div>,
      document.body,
    );
  }

  const place = menuPlace(x, y, items.length, { width: window.innerWidth, height: window.innerHeight });
  return createPortal(
    <div
      className="node-menu-backdrop"
      onClick={backdropClick}
      onContextMenu={(event) => {
        event.preventDefault();
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={panel}
        className="node-menu"
        role="menu"
        aria-label={name}
        tabIndex={-1}
        style={{ left: place.left, top: place.top }}
        onKeyDown={moveAmongItems}
      >
        <ItemButtons items={items} block="node-menu" itemRole="menuitem" onChoose={choose} />
      </div>
    </div>,
    document.body,
  );
}
