import type { MouseEvent as ReactMouseEvent, ReactNode } from 'react';
import type { MapEdge } from './graph';
import type { EdgePopoverState } from './useCanvasMenus';

// Clicks and right clicks inside an overlay stay there: the canvas below would close it.
const stop = (event: ReactMouseEvent) => event.stopPropagation();
const keepMenu = (event: ReactMouseEvent) => {
  event.preventDefault();
  event.stopPropagation();
};

/** A box over the canvas at a point of it. */
function Overlay({ at, className, role, label, children }: {
  at: { x: number; y: number };
  className: string;
  role: 'dialog' | 'menu';
  label: string;
  children: ReactNode;
}) {
  return (
    <div
      className={className}
      role={role}
      aria-label={label}
      style={{ left: at.x, top: at.y }}
      onClick={stop}
      onContextMenu={keepMenu}
    >
      {children}
    </div>
  );
}

/** Asks before deleting the edge the user clicked. */
export function EdgePopover({ popover, onDelete, onClose }: {
  popover: EdgePopoverState;
  onDelete: (edge: MapEdge) => void;
  onClose: () => void;
}) {
  return (
    <Overlay at={popover} className="gmf-popover" role="dialog" label="删除连线">
      <span>删除这条连线？</span>
      <div className="gmf-popover__actions">
        <button type="button" className="btn danger sm" onClick={() => onDelete(popover.edge)}>
          删除
        </button>
        <button type="button" className="btn sm" onClick={onClose}>
          取消
        </button>
      </div>
    </Overlay>
  );
}

interface CanvasMenuProps {
  at: { x: number; y: number };
  onClose: () => void;
  onCreateGoal: () => void;
  onRelayout: () => void;
}

/** The empty canvas's right-click menu. */
export function CanvasMenu({ at, onClose, onCreateGoal, onRelayout }: CanvasMenuProps) {
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <Overlay at={at} className="gmf-canvas-menu" role="menu" label="画布操作">
      <button type="button" role="menuitem" onClick={choose(onCreateGoal)}>
        新建目标
      </button>
      <button type="button" role="menuitem" onClick={choose(onRelayout)}>
        自动排列
      </button>
    </Overlay>
  );
}
