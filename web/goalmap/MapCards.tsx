import { Handle, Position, type NodeProps } from '@xyflow/react';
import { createContext, memo, useContext, type MouseEvent } from 'react';
import { linkKindLabel } from './goals';
import type { ChipNodeData, GoalNodeData, PlanNodeData, WishNodeData } from './graph';
import type { Direction } from './layout';
import { useMountSlice } from './mountSlices';

/** The goal map's card drawings, sized exactly as the layouts assume. */

export const DirectionContext = createContext<Direction>('h');

type CardProps<D> = NodeProps & { data: D };

/** Target and source handles on both sides of the map's direction; shown only when selected or connecting. */
function LiveHandles() {
  const direction = useContext(DirectionContext);
  const [first, second] = direction === 'h' ? (['l', 'r'] as const) : (['t', 'b'] as const);
  const side = { l: Position.Left, r: Position.Right, t: Position.Top, b: Position.Bottom };
  return (
    <>
      {[first, second].map((id) => (
        <span key={id}>
          <Handle type="target" id={id} position={side[id]} className="gmf-handle" />
          <Handle type="source" id={id} position={side[id]} className="gmf-handle" />
        </span>
      ))}
    </>
  );
}

export function GoalCard({ data, selected }: CardProps<GoalNodeData>) {
  const status = data.status === 'achieved' || data.status === 'expired' ? data.status : 'active';
  return (
    <div className={`gmf-card gmf-goal gmf-goal--${status}${selected ? ' gmf-card--selected' : ''}`}>
      <div className="gmf-goal__title">
        <span aria-hidden="true">{data.icon}</span>
        <span className="gmf-ellipsis">{data.title}</span>
        {data.linksUnknown && <span className="gmf-goal__unknown">关联未加载</span>}
      </div>
      {typeof data.pct === 'number' && (
        <div className="gmf-goal__progress">
          <div className="gmf-bar" role="progressbar" aria-label={`${data.title} 进度`} aria-valuenow={data.pct} aria-valuemin={0} aria-valuemax={100}>
            <div className="gmf-bar__fill" style={{ width: `${data.pct}%` }} />
          </div>
          <span className="gmf-goal__text">{data.progressText}</span>
        </div>
      )}
      <LiveHandles />
    </div>
  );
}

const chipDot = (kind: string) => (kind === 'focus' ? 'muted' : kind === 'habit' || !kind ? 'primary' : 'accent');

/** Clicks on a chip stay on the chip: neither focus nor menus change. */
const keepClick = (event: MouseEvent) => event.stopPropagation();

export function ChipCard({ data, selected }: CardProps<ChipNodeData>) {
  return (
    <div className={`gmf-card gmf-chip${selected ? ' gmf-card--selected' : ''}`} onClick={keepClick}>
      <span className={`gmf-dot gmf-dot--${chipDot(data.linkKind)}`} />
      <span className="gmf-ellipsis gmf-chip__title">{data.title}</span>
      <span className="gmf-chip__kind">{linkKindLabel(data.linkKind || 'habit')}</span>
      <LiveHandles />
    </div>
  );
}

const PLAN_STATE = {
  done: { label: '已完成', dot: 'muted' },
  overdue: { label: '逾期', dot: 'danger' },
  today: { label: '今天', dot: 'primary' },
  future: { label: '计划', dot: 'muted' },
} as const;

export function PlanCard({ data, selected }: CardProps<PlanNodeData>) {
  const state = data.done === true ? 'done' : data.planWhen;
  const { label, dot } = PLAN_STATE[state] ?? PLAN_STATE.future;
  return (
    <div className={`gmf-card gmf-plan gmf-plan--${state}${selected ? ' gmf-card--selected' : ''}`}>
      <div className="gmf-plan__title">
        <span className={`gmf-dot gmf-dot--${dot}`} />
        <span className="gmf-ellipsis">{data.title}</span>
      </div>
      <div className="gmf-plan__meta">
        <span className="gmf-plan__state">{label}</span>
        {data.planDate && <span className="gmf-plan__date">{data.planDate}</span>}
      </div>
      <LiveHandles />
    </div>
  );
}

/** A wish tag's one source handle, never shown: a wish neither starts nor ends a connection. */
function WishHandle() {
  const direction = useContext(DirectionContext);
  return (
    <Handle
      type="source"
      id={direction === 'h' ? 'r' : 'b'}
      position={direction === 'h' ? Position.Right : Position.Bottom}
      className="gmf-handle gmf-handle--never"
      isConnectable={false}
    />
  );
}

export function WishTag({ data }: CardProps<WishNodeData>) {
  return (
    <div className="gmf-card gmf-wish">
      <span className="gmf-wish__caption">愿望</span>
      <span className="gmf-ellipsis">{data.title}</span>
      <WishHandle />
    </div>
  );
}

const goalBox = ({ data }: CardProps<GoalNodeData>) =>
  `gmf-card gmf-goal gmf-goal--${data.status === 'achieved' || data.status === 'expired' ? data.status : 'active'}`;

/**
 * A card drawn in full when its slice of the frame's budget comes (many cards coming into
 * view at once are spread over frames); until then a plain box of its size and look, with
 * the card's handles: React Flow may measure the card while it is a box, and a box without
 * handles would tell it the card has none, so that its edges would never be drawn.
 */
function sliced<D>(Card: (props: CardProps<D>) => JSX.Element, box: (props: CardProps<D>) => string, Handles: () => JSX.Element) {
  return function SlicedCard(props: CardProps<D>) {
    return useMountSlice() ? (
      <Card {...props} />
    ) : (
      <div className={box(props)} aria-hidden="true">
        <Handles />
      </div>
    );
  };
}

/** Memoised: a card draws again only when its own props change, not when another card moves or is selected. */
export const CARD_TYPES = {
  goal: memo(sliced(GoalCard, goalBox, LiveHandles)),
  chip: memo(sliced(ChipCard, () => 'gmf-card gmf-chip', LiveHandles)),
  plan: memo(sliced(PlanCard, () => 'gmf-card gmf-plan', LiveHandles)),
  wish: memo(sliced(WishTag, () => 'gmf-card gmf-wish', WishHandle)),
};

