import type { ConnectionLineComponentProps, EdgeProps } from '@xyflow/react';
import { useContext } from 'react';
import { flowPath } from './gestures';
import { DirectionContext } from './MapCards';

/** How an edge stands against the highlighted card: touching it, away from it, or no highlight. */
export type EdgeEmphasis = 'hot' | 'dim' | undefined;

/** An edge of the map: a curve along the map's direction with a wide invisible band for the pointer. */
export function FlowEdge({ sourceX, sourceY, targetX, targetY, data, label }: EdgeProps) {
  const direction = useContext(DirectionContext);
  const { path, midX, midY } = flowPath(sourceX, sourceY, targetX, targetY, direction);
  const sub = data?.kind === 'sub';
  const emphasis = data?.emphasis as EdgeEmphasis;
  const classes = ['gmf-edge', sub ? 'gmf-edge--sub' : '', emphasis ? `gmf-edge--${emphasis}` : ''].filter(Boolean).join(' ');
  const marker = sub ? 'gmf-arrow-sub' : emphasis === 'hot' ? 'gmf-arrow-hot' : 'gmf-arrow';
  return (
    <g className={classes}>
      <path d={path} className="gmf-edge__hit" fill="none" />
      <path d={path} className="gmf-edge__line" fill="none" markerEnd={`url(#${marker})`} />
      {typeof label === 'string' && label !== '' && (
        <text x={midX} y={midY - 5} className="gmf-edge__label" textAnchor="middle">
          {label}
        </text>
      )}
    </g>
  );
}

/** The line drawn while a connection is dragged: dashed, red while the target under the pointer is refused. */
export function ConnectionLine({ fromX, fromY, toX, toY, connectionStatus }: ConnectionLineComponentProps) {
  const direction = useContext(DirectionContext);
  const { path } = flowPath(fromX, fromY, toX, toY, direction);
  const invalid = connectionStatus === 'invalid';
  return (
    <path
      d={path}
      fill="none"
      className={invalid ? 'gmf-connection gmf-connection--invalid' : 'gmf-connection'}
      markerEnd={invalid ? 'url(#gmf-conn-arrow-invalid)' : 'url(#gmf-conn-arrow)'}
    />
  );
}

/** Arrow heads shared by every edge and the connection line. */
export function EdgeMarkers() {
  const arrow = (id: string, className: string, size = 7) => (
    <marker id={id} viewBox="0 0 10 10" refX="9" refY="5" markerWidth={size} markerHeight={size} orient="auto-start-reverse">
      <path d="M 0 0 L 10 5 L 0 10 z" className={className} />
    </marker>
  );
  return (
    <svg className="gmf-markers" aria-hidden="true" width="0" height="0">
      <defs>
        {arrow('gmf-arrow', 'gmf-marker')}
        {arrow('gmf-arrow-hot', 'gmf-marker gmf-marker--hot')}
        {arrow('gmf-arrow-sub', 'gmf-marker gmf-marker--sub')}
        {arrow('gmf-conn-arrow', 'gmf-marker gmf-marker--hot')}
        {arrow('gmf-conn-arrow-invalid', 'gmf-marker gmf-marker--danger')}
      </defs>
    </svg>
  );
}
