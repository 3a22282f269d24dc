import type { MouseEvent as ReactMouseEvent } from 'react';
import type { MapEdge } from './graph';
import type { EdgePopoverState } from './useCanvasMenus';

// Clicks and right clicks inside an overlay stay there: the canvas below would close it.
const stop = (event: ReactMouseEvent) => event.stopPropagation();
const keepMenu = (event: ReactMouseEvent) => {
  event.preventDefault();
  event.stopPropagation();
};

/** Asks before deleting the edge the user clicked. */
export function EdgePopover({ popover, onDelete, onClose }: {
  popover: EdgePopoverState;
  onDelete: (edge: MapEdge) => void;
  onClose: () => void;
}) {
  return (
    <div
      className="gmf-popover"
      role="dialog"
      aria-label="删除连线"
      style={{ left: popover.x, top: popover.y }}
      onClick={stop}
      onContextMenu={keepMenu}
    >
      <span>删除这条连线？</span>
      <div className="gmf-popover__actions">
        <button type="button" className="btn danger sm" onClick={() => onDelete(popover.edge)}>
          删除
        </button>
        <button type="button" className="btn sm" onClick={onClose}>
          取消
        </button>
      </div>
    </div>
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
    <div
      className="gmf-canvas-menu"
      role="menu"
      aria-label="画布操作"
      style={{ left: at.x, top: at.y }}
      onClick={stop}
      onContextMenu={keepMenu}
    >
      <button type="button" role="menuitem" onClick={choose(onCreateGoal)}>
        新建目标
      </button>
      <button type="button" role="menuitem" onClick={choose(onRelayout)}>
        自动排列
      </button>
    </div>
  );
}
