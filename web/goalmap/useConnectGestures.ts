import type { Connection, Edge, FinalConnectionState, OnConnectStartParams } from '@xyflow/react';
import { useCallback, useRef, useState, type MutableRefObject } from 'react';
import { toastError, useSteadyCallback } from '../core/ui';
import { RULE_SAME_NODE, defaultSourceHandle, defaultTargetHandle, dropSide, type HandleId } from './gestures';
import type { Direction } from './layout';
import type { CanvasNode } from './useGoalLayout';

/** The edge the user drew last, with the sides it was drawn from and to. */
export interface LastConnection {
  from: string;
  to: string;
  sourceHandle: HandleId;
  targetHandle: HandleId;
}

interface ConnectOptions {
  nodes: readonly CanvasNode[];
  direction: Direction;
  connectValidate: (source: string, target: string) => string | null;
  onConnect: (source: string, target: string) => void;
}

export interface ConnectGestures {
  /** The card an edge is being drawn from, while it is. */
  connecting: string | null;
  lastConnection: MutableRefObject<LastConnection | null>;
  isValidConnection: (connection: Connection | Edge) => boolean;
  onConnectStart: (event: unknown, params: OnConnectStartParams) => void;
  onConnect: (connection: Connection) => void;
  onConnectEnd: (event: MouseEvent | TouchEvent, state: FinalConnectionState) => void;
}

const asHandle = (id: string | null | undefined): HandleId | null =>
  id === 'l' || id === 'r' || id === 't' || id === 'b' ? id : null;

/**
 * The card under a point, from the elements there, topmost first: edges and their
 * labels may be lifted above the cards (a selected card's edges are), so the first
 * element that belongs to a card wins, whatever lies above it.
 */
export function cardIdAt(elements: readonly Element[]): string | null {
  for (const element of elements) {
    const card = element.closest('.react-flow__node');
    if (card) return card.getAttribute('data-id');
  }
  return null;
}

/**
 * Drawing an edge from card to card: on a handle as React Flow sees it, or dropped
 * anywhere on a card, which then takes the edge on the side facing its start.
 */
export function useConnectGestures({ nodes, direction, connectValidate, onConnect }: ConnectOptions): ConnectGestures {
  const [connecting, setConnecting] = useState<string | null>(null);
  const lastConnection = useRef<LastConnection | null>(null);
  const connectFrom = useRef<{ nodeId: string; handleId: HandleId | null } | null>(null);

  const isValidConnection = useCallback(
    (connection: Connection | Edge) =>
      !!connection.source && !!connection.target && connection.source !== connection.target &&
      !connectValidate(connection.source, connection.target),
    [connectValidate],
  );

  const connect = (from: string, to: string, sourceHandle: HandleId, targetHandle: HandleId) => {
    lastConnection.current = { from, to, sourceHandle, targetHandle };
    onConnect(from, to);
  };

  const onConnectStart = useSteadyCallback((_event: unknown, params: OnConnectStartParams) => {
    if (!params.nodeId) return;
    setConnecting(params.nodeId);
    connectFrom.current = { nodeId: params.nodeId, handleId: asHandle(params.handleId) };
    lastConnection.current = null;
  });

  const onConnectToHandle = useSteadyCallback((connection: Connection) => {
    const message = connectValidate(connection.source, connection.target);
    if (message || connection.source === connection.target) {
      toastError(new Error(message ?? RULE_SAME_NODE));
      return;
    }
    connect(
      connection.source,
      connection.target,
      asHandle(connection.sourceHandle) ?? defaultSourceHandle(direction),
      asHandle(connection.targetHandle) ?? defaultTargetHandle(direction),
    );
  });

  const onConnectEnd = useSteadyCallback((event: MouseEvent | TouchEvent, state: FinalConnectionState) => {
    const start = connectFrom.current;
    setConnecting(null);
    connectFrom.current = null;
    if (state.isValid || !start) return;
    const point = 'changedTouches' in event ? event.changedTouches[0] : event;
    if (!point) return;
    const targetId = cardIdAt(document.elementsFromPoint(point.clientX, point.clientY));
    if (!targetId || targetId === start.nodeId) return;
    const startCard = nodes.find((node) => node.id === start.nodeId);
    const targetCard = nodes.find((node) => node.id === targetId);
    if (!startCard || !targetCard) return;
    const message = connectValidate(start.nodeId, targetId);
    if (message) {
      toastError(new Error(message));
      return;
    }
    connect(start.nodeId, targetId, start.handleId ?? defaultSourceHandle(direction), dropSide(startCard, targetCard, direction));
  });

  return { connecting, lastConnection, isValidConnection, onConnectStart, onConnect: onConnectToHandle, onConnectEnd };
}
