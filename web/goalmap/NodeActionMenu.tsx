import { useEffect, useRef, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { useLayer } from '../core/ui/layers';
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

/**
 * The actions of a goal, plan or link: a small menu at the pointer, or a bottom
 * sheet on phones. A click counts only after a pointer-down that came after the
 * menu opened, so the lift that ends the opening long-press neither closes it
 * nor chooses an item.
 */
export function NodeActionMenu({ title, kindLabel, mobile, x, y, items, onClose }: NodeActionMenuProps) {
  const openedAt = useRef(performance.now());
  const lastPointerDown = useRef(0);

  useEffect(() => {
    const down = () => (lastPointerDown.current = performance.now());
    window.addEventListener('pointerdown', down, true);
    return () => window.removeEventListener('pointerdown', down, true);
  }, []);

  useLayer(true, (event) => {
    if (event.key !== 'Escape') return false;
    onClose();
    return true;
  });

  const counts = () => lastPointerDown.current > openedAt.current;
  const choose = (item: MenuItem) => {
    if (!counts()) return;
    onClose();
    item.onSelect();
  };
  const backdropClick = (event: MouseEvent) => {
    if (event.target !== event.currentTarget) return;
    if (counts()) onClose();
  };
  const name = `${kindLabel}「${title}」操作`;

  if (mobile) {
    return createPortal(
      <div className="node-menu-sheet-backdrop" onClick={backdropClick}>
        <div
          className="node-menu-sheet"
          role="dialog"
          aria-modal="true"
          aria-label={name}
          onClickCapture={(event) => {
            if (!counts()) {
              event.preventDefault();
              event.stopPropagation();
            }
          }}
        >
          <div className="node-menu-sheet__title muted">{title}</div>
          {items.map((item) => (
            <button
              key={item.key}
              type="button"
              className={item.danger ? 'node-menu-sheet__item node-menu-sheet__item--danger' : 'node-menu-sheet__item'}
              onClick={() => choose(item)}
            >
              {item.label}
            </button>
          ))}
          <button type="button" className="node-menu-sheet__cancel muted" onClick={() => counts() && onClose()}>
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
      <div className="node-menu" role="menu" aria-label={name} style={{ left: place.left, top: place.top }}>
        {items.map((item) => (
          <button
            key={item.key}
            type="button"
            role="menuitem"
            className={item.danger ? 'node-menu__item node-menu__item--danger' : 'node-menu__item'}
            onClick={() => choose(item)}
          >
            {item.label}
          </button>
        ))}
      </div>
    </div>,
    document.body,
  );
}
