import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { useLayer } from './layers';
import { placePopover, popoverLimits, type PopoverPlacement } from './infoHintPlacement';
import './InfoHint.css';

interface InfoHintProps {
  text: string;
  label?: string;
  mark?: string;
}

function viewportSize() {
  const root = document.documentElement;
  return {
    width: root.clientWidth || window.innerWidth,
    height: root.clientHeight || window.innerHeight,
  };
}

/** A small round "!" button whose popover explains the thing next to it. */
export function InfoHint({ text, label, mark = '!' }: InfoHintProps) {
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState<PopoverPlacement | null>(null);
  const root = useRef<HTMLSpanElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  const popoverId = useId();

  useLayer(open, (event) => {
    if (event.key !== 'Escape') return false;
    setOpen(false);
    return true;
  });

  const reposition = useCallback(() => {
    const btn = button.current;
    const pop = popover.current;
    if (!btn || !pop) return;
    const viewport = viewportSize();
    const limits = popoverLimits(viewport.width, viewport.height);
    pop.style.maxWidth = `${limits.maxWidth}px`;
    pop.style.maxHeight = `${limits.maxHeight}px`;
    const next = placePopover(btn.getBoundingClientRect(), { width: pop.offsetWidth, height: pop.offsetHeight }, viewport);
    setPlace((current) =>
      current && current.left === next.left && current.top === next.top && current.maxWidth === next.maxWidth && current.maxHeight === next.maxHeight
        ? current
        : next,
    );
  }, []);

  useLayoutEffect(() => {
    if (open) reposition();
    else setPlace(null);
  }, [open, reposition]);

  useEffect(() => {
    if (!open) return;
    const pressOutside = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('resize', reposition);
    window.addEventListener('scroll', reposition, true);
    document.addEventListener('mousedown', pressOutside);
    return () => {
      window.removeEventListener('resize', reposition);
      window.removeEventListener('scroll', reposition, true);
      document.removeEventListener('mousedown', pressOutside);
    };
  }, [open, reposition]);

  if (mark === '') return <span className="ih-root ih-root--empty" aria-hidden="true" />;

  return (
    <span className="ih-root" ref={root}>
      <button
        ref={button}
        type="button"
        className="ih-btn"
        aria-label={label ? `说明：${label}` : '查看说明'}
        aria-expanded={open}
        aria-controls={popoverId}
        onClick={() => setOpen((value) => !value)}
      >
        {mark}
      </button>
      {open && (
        <div
          ref={popover}
          id={popoverId}
          role="note"
          className="ih-pop"
          style={place ? { left: place.left, top: place.top, maxWidth: place.maxWidth, maxHeight: place.maxHeight } : { visibility: 'hidden' }}
        >
          {text}
        </div>
      )}
    </span>
  );
}
