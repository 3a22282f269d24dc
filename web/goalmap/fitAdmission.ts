import { getNodesBounds, getViewportForBounds, type Edge, type Node, type Viewport } from '@xyflow/react';
import type { MapRect } from './layout';
import type { createMountSlices } from './mountSlices';
import { cutCards, uncutViewport, zoomsFrom } from './uncutView';
import { MOST_BLANK, cornerAt } from './viewportFit';

/** The part of the map a viewport shows on a canvas of the given size. */
export function shownRect(viewport: Viewport, width: number, height: number): MapRect {
  return { x: -viewport.x / viewport.zoom, y: -viewport.y / viewport.zoom, width: width / viewport.zoom, height: height / viewport.zoom };
}

const boxOf = (node: Node): MapRect => ({
  x: node.position.x,
  y: node.position.y,
  width: node.measured?.width ?? node.width ?? 0,
  height: node.measured?.height ?? node.height ?? 0,
});

/**
 * The viewport "Fit View" moves to: every card, with a margin of 5 % of the canvas. A map
 * too large for that at the least zoom shows its top left corner instead, below the `top`
 * strip, at the least zoom whose right and bottom edges fall between cards, with a blank
 * strip at the left and top where that takes one: centred, its four edges would cut cards.
 */
export function fitAllViewport(nodes: Node[], width: number, height: number, minZoom: number, maxZoom: number, top = 0): Viewport {
  const bounds = getNodesBounds(nodes);
  const all = getViewportForBounds(bounds, width, height, minZoom, maxZoom, '5%');
  const cards = nodes.map(boxOf);
  if (!cutCards(cards, all, width, height)) return all;
  const corner = cornerAt({ minX: bounds.x, minY: bounds.y }, top);
  return uncutViewport(cards, width, height, corner, zoomsFrom(minZoom, minZoom, maxZoom), MOST_BLANK) ?? corner(minZoom);
}

const overlaps = (node: Node, rect: MapRect) => {
  const box = boxOf(node);
  return box.x < rect.x + rect.width && box.x + box.width > rect.x && box.y < rect.y + rect.height && box.y + box.height > rect.y;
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

/** A node's or edge's hidden copy; `hiddenCopies` keeps one per object. */
export type HiddenCopy = <T extends Node | Edge>(item: T) => T;

/**
 * Hidden copies that stay the same object while their node or edge does, so a card that
 * waits through several frames is not a new node to React Flow in each of them.
 */
export function hiddenCopies(): HiddenCopy {
  const copies = new WeakMap<Node | Edge, Node | Edge>();
  return <T extends Node | Edge>(item: T): T => {
    const kept = copies.get(item) as T | undefined;
    if (kept) return kept;
    const copy = { ...item, hidden: true };
    copies.set(item, copy);
    return copy;
  };
}

/**
 * The nodes and edges as React Flow gets them while cards wait: a waiting card is hidden,
 * and so is every edge touching one (React Flow would draw those in the view's first frame,
 * all at once, to a card not there yet); the rest keep their objects.
 */
export function hideWaiting<N extends Node, E extends Edge>(
  nodes: N[],
  edges: E[],
  waiting: ReadonlySet<string>,
  hidden: HiddenCopy = hiddenCopies(),
): { nodes: N[]; edges: E[] } {
  if (!waiting.size) return { nodes, edges };
  return {
    nodes: nodes.map((node) => (waiting.has(node.id) ? hidden(node) : node)),
    edges: edges.map((edge) => (waiting.has(edge.source) || waiting.has(edge.target) ? hidden(edge) : edge)),
  };
}

type Slices = ReturnType<typeof createMountSlices>;

/**
 * Cards waiting, hidden, to be admitted to the map a slice per frame: React Flow draws
 * neither a hidden card nor its edges, so a view that brings hundreds of cards at once
 * costs a slice a frame instead of one long task. The first slice comes in the frame
 * after the one that hid them: that frame moves the view, and where the browser draws
 * without a GPU it repaints the whole view then. `changed` hears the waiting set each
 * time it changes.
 */
export function createAdmission(slices: Slices, nextFrame: (run: () => void) => void, changed: (waiting: ReadonlySet<string>) => void) {
  let waiting: ReadonlySet<string> = new Set();
  // Each waiting card's way out of the slices' queue; a card not queued yet has none.
  const drops = new Map<string, (() => void) | null>();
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
      for (const id of fresh) drops.set(id, null);
      waiting = new Set([...waiting, ...fresh]);
      changed(waiting);
      nextFrame(() => {
        for (const id of fresh) if (drops.has(id)) drops.set(id, slices.wait(() => admit(id)));
      });
    },
    /** Forgets every waiting card (the map went away). */
    stop() {
      for (const drop of drops.values()) drop?.();
      drops.clear();
    },
  };
}
