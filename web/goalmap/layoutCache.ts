import type { Direction, LayoutEdge, PositionMap } from './layout';
import { MAX_BLOCKS_PER_ROW } from './stackLayout';

/**
 * The shape of a graph as far as its layout goes: the node ids in order and both ends
 * of every edge. Node data does not count; a goal moved under another parent does.
 */
export const graphSignature = (nodes: readonly { id: string }[], edges: readonly LayoutEdge[]) =>
  `${nodes.map((node) => node.id).join(',')}|${edges.map((edge) => `${edge.source}>${edge.target}`).join(',')}`;

/**
 * The key of a finished layout. A stacked layout also depends on how many trees
 * stand in a row, so that count follows its direction.
 */
export const layoutCacheKey = (direction: Direction, signature: string, blocksInRow = MAX_BLOCKS_PER_ROW) =>
  `${direction === 'v' ? `v/${blocksInRow}` : direction}#${signature}`;

/** Finished layouts, the most recently used kept: cache key to position map. */
export class LayoutCache {
  private readonly entries = new Map<string, PositionMap>();

  constructor(readonly limit: number) {}

  get size() {
    return this.entries.size;
  }

  get(key: string): PositionMap | undefined {
    const positions = this.entries.get(key);
    if (positions) {
      this.entries.delete(key);
      this.entries.set(key, positions);
    }
    return positions;
  }

  set(key: string, positions: PositionMap): void {
    this.entries.delete(key);
    this.entries.set(key, positions);
    while (this.entries.size > this.limit) this.entries.delete(this.entries.keys().next().value as string);
  }

  clear(): void {
    this.entries.clear();
  }
}

/** The layouts of the front end's life: a map re-opened, or switched back to a direction or filter, comes back at once. */
export const layoutCache = new LayoutCache(12);
