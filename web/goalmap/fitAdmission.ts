import { getNodesBounds, getViewportForBounds, type Edge, type Node, type Viewport } from '@xyflow/react';
import type { createMountSlices } from './mountSlices';

/** A rectangle on the map, in the map's own units. */
export interface MapRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The part of the map a viewport shows on a canvas of the given size. */
export function shownRect(viewport: Viewport, width: number, height: number): MapRect {
  return { x: -viewport.x / viewport.zoom, y: -viewport.y / viewport.zoom, width: width / viewport.zoom, height: height / viewport.zoom };
}

/** The viewport "Fit View" moves to: every card, with a margin of 5 % of the canvas. */
export function fitAllViewport(nodes: Node[], width: number, height: number, minZoom: number, maxZoom: number): Viewport {
  return getViewportForBounds(getNodesBounds(nodes), width, height, minZoom, maxZoom, '5%');
}

const overlaps = (node: Node, rect: MapRect) => {
  const width = node.measured?.width ?? node.width ?? 0;
  const height = node.measured?.height ?? node.height ?? 0;
  return (
    node.position.x < rect.x + rect.width &&
    node.position.x + width > rect.x &&
    node.position.y < rect.y + rect.height &&
    node.position.y + height > rect.y
  );
};

/**
 * The cards a move of the view brings into it: shown after, not shown before, in the map's
 * order. They wait, hidden, for their turn (see `createMountSlices`); the cards already in
 * view and those out of it stay as they are, so an edge to a card out of view keeps ending
 * where it stands.
 */
export function cardsComingIntoView(nodes: readonly Node[], before: MapRect, after: MapRect): string[] {
  return nodes.filter((node) => overlaps(node, after) && !overlaps(node, before)).map((node) => node.id);
}

/**
 * The nodes and edges as React Flow gets them while cards wait: a waiting card is hidden,
 * and so is every edge touching one (React Flow would draw those in the view's first frame,
 * all at once, to a card not there yet); the rest keep their objects.
 */
export function hideWaiting<N extends Node, E extends Edge>(nodes: N[], edges: E[], waiting: ReadonlySet<string>): { nodes: N[]; edges: E[] } {
  if (!waiting.size) return { nodes, edges };
  return {
    nodes: nodes.map((node) => (waiting.has(node.id) ? { ...node, hidden: true } : node)),
    edges: edges.map((edge) => (waiting.has(edge.source) || waiting.has(edge.target) ? { ...edge, hidden: true } : edge)),
  };
}

type Slices = ReturnType<typeof createMountSlices>;

/**
 * Cards waiting, hidden, to be admitted to the map a slice per frame: React Flow draws
 * neither a hidden card nor its edges, so a view that brings hundreds of cards at once
 * costs a slice a frame instead of one long task. `changed` hears the waiting set each
 * time it changes.
 */
export function createAdmission(slices: Slices, changed: (waiting: ReadonlySet<string>) => void) {
  let waiting: ReadonlySet<string> = new Set();
  const drops = new Map<string, () => void>();
  const admit = (id: string) => {
    drops.delete(id);
    const next = new Set(waiting);
    next.delete(id);
    waiting = next;
    changed(waiting);
  };
  return {
    /** Hides the cards until their slice comes; a card already waiting keeps its turn. */
    hide(ids: readonly string[]) {
      const fresh = ids.filter((id) => !drops.has(id));
      if (!fresh.length) return;
      for (const id of fresh) drops.set(id, slices.wait(() => admit(id)));
      waiting = new Set([...waiting, ...fresh]);
      changed(waiting);
    },
    /** Forgets every waiting card (the map went away). */
    stop() {
      for (const drop of drops.values()) drop();
      drops.clear();
    },
  };
}
