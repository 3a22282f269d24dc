import { Handle, Position, type NodeProps } from '@xyflow/react';
import { createContext, memo, useContext, type MouseEvent } from 'react';
import { PLAN_STATE, planState } from './cardText';
import { linkKindLabel } from './goals';
import type { ChipNodeData, GoalNodeData, PlanNodeData, WishNodeData } from './graph';
import { handleMarkup, type HandleSpec } from './handleMarkup';
import type { Direction } from './layout';
import { useMountSlice } from './mountSlices';

/** The goal map's card drawings, sized exactly as the layouts assume. */

export const DirectionContext = createContext<Direction>('h');

type CardProps<D> = NodeProps & { data: D };

const SIDE = { l: Position.Left, r: Position.Right, t: Position.Top, b: Position.Bottom } as const;

/** The sides a card's handles sit on in a direction: across it, before and after. */
const handleSides = (direction: Direction) => (direction === 'h' ? (['l', 'r'] as const) : (['t', 'b'] as const));

/**
 * Target and source handles on both sides of the map's direction, each side's pair in a
 * box of its own. Only a selected card shows them and lets them be grabbed to start a
 * connection; while one is dragged every card shows them as places to drop it, and React
 * Flow finds those by their markup alone. So only the selected card's are React Flow's
 * live handle components and the others the same markup drawn plainly: each live handle
 * subscribes to React Flow's store as it mounts, and Fit View on a large map mounts
 * hundreds of cards at once, four handles each.
 */
function CardHandles({ nodeId, live }: { nodeId: string; live: boolean }) {
  const direction = useContext(DirectionContext);
  return (
    <>
      {handleSides(direction).map((id) => (
        <span key={id}>
          {(['target', 'source'] as const).map((type) => {
            const spec: HandleSpec = { id, type, position: SIDE[id], connectable: true };
            return live ? (
              <Handle key={type} type={type} id={id} position={spec.position} className="gmf-handle" />
            ) : (
              <div key={type} {...handleMarkup(nodeId, spec, 'gmf-handle')} />
            );
          })}
        </span>
      ))}
    </>
  );
}

export function GoalCard({ id, data, selected }: CardProps<GoalNodeData>) {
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
      <CardHandles nodeId={id} live={selected} />
    </div>
  );
}

const chipDot = (kind: string) => (kind === 'focus' ? 'muted' : kind === 'habit' || !kind ? 'primary' : 'accent');

/** Clicks on a chip stay on the chip: neither focus nor menus change. */
const keepClick = (event: MouseEvent) => event.stopPropagation();

export function ChipCard({ id, data, selected }: CardProps<ChipNodeData>) {
  return (
    <div className={`gmf-card gmf-chip${selected ? ' gmf-card--selected' : ''}`} onClick={keepClick}>
      <span className={`gmf-dot gmf-dot--${chipDot(data.linkKind)}`} />
      <span className="gmf-ellipsis gmf-chip__title">{data.title}</span>
      <span className="gmf-chip__kind">{linkKindLabel(data.linkKind || 'habit')}</span>
      <CardHandles nodeId={id} live={selected} />
    </div>
  );
}

export function PlanCard({ id, data, selected }: CardProps<PlanNodeData>) {
  const state = planState(data);
  const { label, dot } = PLAN_STATE[state];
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
      <CardHandles nodeId={id} live={selected} />
    </div>
  );
}

/** A wish tag's one source handle, never shown: a wish neither starts nor ends a connection, so it is never live. */
function WishHandle({ nodeId }: { nodeId: string }) {
  const side = handleSides(useContext(DirectionContext))[1];
  const spec: HandleSpec = { id: side, type: 'source', position: SIDE[side], connectable: false };
  return <div {...handleMarkup(nodeId, spec, 'gmf-handle gmf-handle--never')} />;
}

export function WishTag({ id, data }: CardProps<WishNodeData>) {
  return (
    <div className="gmf-card gmf-wish">
      <span className="gmf-wish__caption">愿望</span>
      <span className="gmf-ellipsis">{data.title}</span>
      <WishHandle nodeId={id} />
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
function sliced<D>(Card: (props: CardProps<D>) => JSX.Element, box: (props: CardProps<D>) => string, Handles: (props: { nodeId: string; live: boolean }) => JSX.Element) {
  return function SlicedCard(props: CardProps<D>) {
    return useMountSlice() ? (
      <Card {...props} />
    ) : (
      <div className={box(props)} aria-hidden="true">
        <Handles nodeId={props.id} live={false} />
      </div>
    );
  };
}

/** Memoised: a card draws again only when its own props change, not when another card moves or is selected. */
export const CARD_TYPES = {
  goal: memo(sliced(GoalCard, goalBox, CardHandles)),
  chip: memo(sliced(ChipCard, () => 'gmf-card gmf-chip', CardHandles)),
  plan: memo(sliced(PlanCard, () => 'gmf-card gmf-plan', CardHandles)),
  wish: memo(sliced(WishTag, () => 'gmf-card gmf-wish', WishHandle)),
};
