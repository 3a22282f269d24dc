import { describe, expect, it } from 'vitest';
import { buildGoalGraph } from './graph';
import { LayoutCache, graphSignature, layoutCacheKey } from './layoutCache';
import { goal } from '../testing/goals';

describe('layout cache key', () => {
  const tree = (parentOfB: string) =>
    buildGoalGraph([goal('a'), goal('c'), goal('b', { parent_id: parentOfB })], new Map(), []);
  const keyOf = (graph: ReturnType<typeof tree>, direction: 'h' | 'v' = 'h', inRow?: number) =>
    layoutCacheKey(direction, graphSignature(graph.nodes, graph.edges), inRow);

  it('a goal moved under another parent, the same number of edges, gets another key', () => {
    expect(tree('a').edges).toHaveLength(tree('c').edges.length);
    expect(keyOf(tree('a'))).not.toBe(keyOf(tree('c')));
  });

  it('a change of the data alone keeps the key; direction and trees to a row do not share one', () => {
    const renamed = buildGoalGraph([goal('a', { title: '改名' }), goal('c'), goal('b', { parent_id: 'a' })], new Map(), []);
    expect(keyOf(renamed)).toBe(keyOf(tree('a')));
    const keys = new Set([keyOf(tree('a')), keyOf(tree('a'), 'v'), keyOf(tree('a'), 'v', 1)]);
    expect(keys.size).toBe(3);
  });
});

describe('LayoutCache', () => {
  it('keeps the most recently used layouts up to its limit', () => {
    const cache = new LayoutCache(2);
    const positions = (x: number) => new Map([['a', { x, y: 0 }]]);
    cache.set('one', positions(1));
    cache.set('two', positions(2));
    expect(cache.get('one')?.get('a')?.x).toBe(1);
    cache.set('three', positions(3));
    expect(cache.size).toBe(2);
    expect(cache.get('two')).toBeUndefined();
    expect(cache.get('one')?.get('a')?.x).toBe(1);
    expect(cache.get('three')?.get('a')?.x).toBe(3);
  });
});
