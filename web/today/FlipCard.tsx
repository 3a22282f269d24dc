import { useEffect, useRef, useState, type ReactNode } from 'react';
import { REDUCED_MOTION_QUERY, useMediaQuery } from '../core/ui';

/** How long the card takes to turn to its edge before it shows the other face. */
export const FLIP_MS = 180;

export type CardMode = 'ring' | 'list';

export const otherMode = (mode: CardMode): CardMode => (mode === 'ring' ? 'list' : 'ring');

/** Two arrows pointing opposite ways. */
function SwapIcon() {
  return (
    <svg width="15" height="15" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M4 8h13l-3-3M20 16H7l3 3" />
    </svg>
  );
}

/**
 * The flip of a card: a press turns it to its edge, switches the mode once the
 * turn is done and lets it turn back; presses while it turns are ignored.
 * Under reduced motion the mode switches at once.
 */
export function useFlip(mode: CardMode, onModeChange: (mode: CardMode) => void) {
  const [flipping, setFlipping] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const reducedMotion = useMediaQuery(REDUCED_MOTION_QUERY);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  const flip = () => {
    if (reducedMotion) {
      onModeChange(otherMode(mode));
      return;
    }
    if (timer.current !== null) return;
    setFlipping(true);
    timer.current = setTimeout(() => {
      timer.current = null;
      setFlipping(false);
      onModeChange(otherMode(mode));
    }, FLIP_MS);
  };
  return { flipping, flip };
}

interface FlipCardProps {
  title: string;
  hint: string;
  mode: CardMode;
  onModeChange: (mode: CardMode) => void;
  /** The flip button's title in each mode. */
  flipTitles: Record<CardMode, string>;
  /** Buttons placed before the flip button. */
  actions?: ReactNode;
  /** The list face scrolls inside the donut's height. */
  scrolls: boolean;
  children: ReactNode;
}

export function FlipCard({ title, hint, mode, onModeChange, flipTitles, actions, scrolls, children }: FlipCardProps) {
  const { flipping, flip } = useFlip(mode, onModeChange);
  const bodyClass = mode === 'list' && scrolls ? 'flip-card__body flip-card__body--scroll' : 'flip-card__body';
  return (
    <section className={flipping ? 'card flip-card flip-card--flipping' : 'card flip-card'} aria-label={title}>
      <div className="card-title">
        <span>{title}</span>
        <span className="hint">{hint}</span>
        <span className="flip-card__gap" />
        {actions}
        <button type="button" className="flip-btn" title={flipTitles[mode]} aria-label={flipTitles[mode]} onClick={flip}>
          <SwapIcon />
        </button>
      </div>
      <div className={bodyClass}>{children}</div>
    </section>
  );
}

interface FoldProps {
  /** "已打卡 <n> 项" and the like. */
  label: string;
  children: ReactNode;
}

/** The finished entries under a button that unfolds them; folded at first. */
export function Fold({ label, children }: FoldProps) {
  const [open, setOpen] = useState(false);
  return (
    <div className="today-fold">
      <button type="button" className="today-fold__btn" aria-expanded={open} onClick={() => setOpen((value) => !value)}>
        <span>{label}</span>
        <span>{open ? '收起 ▴' : '展开 ▾'}</span>
      </button>
      {open && children}
    </div>
  );
}
