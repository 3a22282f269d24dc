import {
  createContext,
  useContext,
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type ReactNode,
  type TouchEvent,
} from 'react';
import './SwipeRow.css';

/** Width of one action in the swipe strip, in px; the strip is at least two actions wide. */
export const SWIPE_ACTION_WIDTH = 50;
/** Finger travel, in px, before a gesture's axis is decided. */
const AXIS_SLOP = 8;
/** Share of the strip width a row must be pulled open to stay open. */
const OPEN_SHARE = 0.4;

export interface SwipeAction {
  key: string;
  label: string;
  /** Shown in the swipe strip instead of the label. */
  shortLabel?: string;
  tone: 'act' | 'del';
  disabled?: boolean;
  onClick: () => void;
}

type RowId = string | number;

interface OpenRowState {
  openId: RowId | null;
  setOpenId: (id: RowId | null) => void;
}

const SwipeContext = createContext<OpenRowState | null>(null);

/** Shares the one open row among the swipe rows inside it. */
export function SwipeProvider({ children }: { children: ReactNode }) {
  const [openId, setOpenId] = useState<RowId | null>(null);
  return <SwipeContext.Provider value={{ openId, setOpenId }}>{children}</SwipeContext.Provider>;
}

/** What a finished horizontal gesture leaves open: this row when pulled far enough, else none. */
export const rowOpensAt = (offset: number, width: number) => offset <= -OPEN_SHARE * width;

/** The track's offset for a horizontal finger move, kept within [-width, 0]. */
export const swipeOffset = (wasOpen: boolean, width: number, dx: number) =>
  Math.min(0, Math.max(-width, (wasOpen ? -width : 0) + dx));

interface Gesture {
  x: number;
  y: number;
  axis: 'x' | 'y' | null;
  wasOpen: boolean;
  offset: number;
  width: number;
}

interface SwipeRowProps {
  id: RowId;
  className?: string;
  activate: () => void;
  actions: SwipeAction[];
  children: ReactNode;
  clickable?: boolean;
  ariaExpanded?: boolean;
  onKeyDown?: (event: KeyboardEvent<HTMLDivElement>) => void;
}

/**
 * A list row whose actions are its own buttons where the device can hover, and
 * a strip revealed by swiping the row left on touch-only devices. A clickable
 * row's content is one button for the keyboard and assistive technology,
 * beside (not around) the action buttons; a click anywhere on the row counts.
 */
export function SwipeRow({
  id,
  className = '',
  activate,
  actions,
  children,
  clickable = true,
  ariaExpanded,
  onKeyDown,
}: SwipeRowProps) {
  const shared = useContext(SwipeContext);
  const [ownOpenId, setOwnOpenId] = useState<RowId | null>(null);
  const openId = shared ? shared.openId : ownOpenId;
  const setOpenId = shared ? shared.setOpenId : setOwnOpenId;
  const open = id !== null && id === openId;

  const row = useRef<HTMLDivElement>(null);
  const track = useRef<HTMLDivElement>(null);
  const gesture = useRef<Gesture | null>(null);
  const swallowClick = useRef(false);
  const width = Math.max(2, actions.length) * SWIPE_ACTION_WIDTH;

  // A touch that starts outside the open row closes it.
  useEffect(() => {
    if (!open) return;
    const touchOutside = (event: Event) => {
      if (!row.current?.contains(event.target as Node)) setOpenId(null);
    };
    document.addEventListener('touchstart', touchOutside, true);
    return () => document.removeEventListener('touchstart', touchOutside, true);
  }, [open, setOpenId]);

  const onTouchStart = (event: TouchEvent) => {
    const touch = event.touches[0];
    if (!touch) return;
    gesture.current = { x: touch.clientX, y: touch.clientY, axis: null, wasOpen: open, offset: 0, width };
    swallowClick.current = false;
  };

  const onTouchMove = (event: TouchEvent) => {
    const state = gesture.current;
    const touch = event.touches[0];
    if (!state || !touch) return;
    const dx = touch.clientX - state.x;
    const dy = touch.clientY - state.y;
    if (state.axis === null) {
      if (Math.abs(dx) < AXIS_SLOP && Math.abs(dy) < AXIS_SLOP) return;
      state.axis = Math.abs(dx) > Math.abs(dy) ? 'x' : 'y';
    }
    if (state.axis !== 'x') return;
    state.offset = swipeOffset(state.wasOpen, state.width, dx);
    const style = track.current?.style;
    if (!style) return;
    style.transition = 'none';
    style.transform = `translateX(${state.offset}px)`;
    const squared = state.offset < -1 ? '0' : '';
    style.borderTopRightRadius = squared;
    style.borderBottomRightRadius = squared;
  };

  const onTouchEnd = () => {
    const state = gesture.current;
    gesture.current = null;
    track.current?.removeAttribute('style');
    if (!state || state.axis !== 'x') return;
    swallowClick.current = true;
    setOpenId(rowOpensAt(state.offset, state.width) ? id : null);
  };

  const onClick = () => {
    if (swallowClick.current) {
      swallowClick.current = false;
      return;
    }
    if (open) setOpenId(null);
    else activate();
  };

  const classes = ['swipe-row', open ? 'swipe-row--open' : '', className].filter(Boolean).join(' ');
  return (
    <div
      ref={row}
      className={classes}
      style={{ '--swipe-w': `${width}px` } as CSSProperties}
      onClick={onClick}
      onTouchStart={onTouchStart}
      onTouchMove={onTouchMove}
      onTouchEnd={onTouchEnd}
      onTouchCancel={onTouchEnd}
    >
      <div className="swipe-row__strip" aria-hidden={!open}>
        {actions.map((action) => (
          <button
            key={action.key}
            type="button"
            className={`swipe-row__act swipe-row__act--${action.tone}`}
            disabled={action.disabled}
            tabIndex={open ? 0 : -1}
            onClick={(event) => {
              event.stopPropagation();
              action.onClick();
            }}
          >
            {action.shortLabel ?? action.label}
          </button>
        ))}
      </div>
      <div ref={track} className="swipe-row__track">
        {clickable ? (
          <div className="swipe-row__main" role="button" tabIndex={0} aria-expanded={ariaExpanded} onKeyDown={onKeyDown}>
            {children}
          </div>
        ) : (
          children
        )}
        <RowActions actions={actions} />
      </div>
    </div>
  );
}

/** The row's visible action buttons; their clicks stay out of the row. */
function RowActions({ actions }: { actions: SwipeAction[] }) {
  return (
    <span className="row-actions">
      {actions.map((action) => (
        <button
          key={action.key}
          type="button"
          className={action.tone === 'del' ? 'row-act danger' : 'row-act'}
          disabled={action.disabled}
          onClick={(event) => {
            event.stopPropagation();
            action.onClick();
          }}
        >
          {action.label}
        </button>
      ))}
    </span>
  );
}
