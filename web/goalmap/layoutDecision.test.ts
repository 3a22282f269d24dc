import { describe, expect, it } from 'vitest';
import { nextLayoutStep, type LayoutInput, type LayoutMemory } from './layoutDecision';

const memory = (changes: Partial<LayoutMemory> = {}): LayoutMemory => ({
  shown: { signature: 'A', direction: 'h' },
  incremental: false,
  awaiting: null,
  ...changes,
});
const input = (changes: Partial<LayoutInput> = {}): LayoutInput => ({
  signature: 'B',
  direction: 'h',
  cardCount: 3,
  cached: false,
  ...changes,
});

describe('nextLayoutStep', () => {
  it.each([
    ['no cards yet', memory({ awaiting: { signature: 'B', direction: 'h' } }), input({ cardCount: 0 }), 'clear'],
    ['the shape whose answer is awaited', memory({ awaiting: { signature: 'B', direction: 'h' } }), input(), 'follow'],
    ['the awaited shape in the other direction', memory({ awaiting: { signature: 'B', direction: 'v' } }), input(), 'worker'],
    ['the shape shown', memory(), input({ signature: 'A' }), 'keep'],
    ['the shape shown, back while another is awaited', memory({ awaiting: { signature: 'B', direction: 'h' } }), input({ signature: 'A' }), 'keep'],
    ['the shape shown in the other direction', memory(), input({ signature: 'A', direction: 'v' }), 'stacked'],
    ['a new shape after the user changed the map', memory({ incremental: true }), input({ cached: true }), 'incremental'],
    ['the user changed the map, but nothing was laid out yet', memory({ incremental: true, shown: { signature: '', direction: null } }), input(), 'worker'],
    ['the user changed the map, then the direction changed', memory({ incremental: true }), input({ direction: 'v' }), 'stacked'],
    ['a shape laid out before', memory(), input({ cached: true }), 'cached'],
    ['a new shape on a wide screen', memory(), input(), 'worker'],
    ['a new shape on a narrow screen', memory({ shown: { signature: 'A', direction: 'v' } }), input({ direction: 'v' }), 'stacked'],
  ] as const)('%s: %s', (_name, state, graph, expected) => {
    expect(nextLayoutStep(state, graph)).toBe(expected);
  });
});
