import { describe, expect, it } from 'vitest';
import {
  RULE_PLAN_TO_PLAN,
  RULE_SAME_NODE,
  RULE_UNSUPPORTED,
  canvasMenuPlace,
  connectionRule,
  dropSide,
  edgePopoverPlace,
  edgeSides,
  flowPath,
  movedTooFar,
  tabNeighbour,
} from './gestures';

const goals = new Set(['1', '2']);
const isGoal = (id: string) => goals.has(id);

describe('connectionRule', () => {
  it.each([
    ['1', '2', null],
    ['1', '1', RULE_SAME_NODE],
    ['1', 'plan:5', null],
    ['plan:5', '2', null],
    ['plan:5', 'plan:6', RULE_PLAN_TO_PLAN],
    ['plan:5', 'plan:5', RULE_PLAN_TO_PLAN],
    ['1', '1/chip:habit:3', RULE_UNSUPPORTED],
    ['wish:1', '1', RULE_UNSUPPORTED],
    ['plan:5', '1/chip:note:3', RULE_UNSUPPORTED],
    ['9', '1', RULE_UNSUPPORTED],
  ])('%s -> %s', (source, target, expected) => {
    expect(connectionRule(source, target, isGoal)).toBe(expected);
  });
});

const card = (type: string, x: number, y: number) => ({ type, position: { x, y } });

describe('edge sides', () => {
  it.each([
    ['h, target to the right', card('goal', 0, 0), card('plan', 300, 0), 'h', { sourceHandle: 'r', targetHandle: 'l' }],
    ['h, target to the left', card('goal', 300, 0), card('plan', 0, 0), 'h', { sourceHandle: 'l', targetHandle: 'r' }],
    ['h, same centre', card('goal', 0, 0), card('goal', 0, 100), 'h', { sourceHandle: 'r', targetHandle: 'l' }],
    ['v, target below', card('goal', 0, 0), card('chip', 0, 100), 'v', { sourceHandle: 'b', targetHandle: 't' }],
    ['v, target above', card('goal', 0, 100), card('chip', 0, 0), 'v', { sourceHandle: 't', targetHandle: 'b' }],
  ] as const)('%s', (_name, source, target, direction, expected) => {
    expect(edgeSides(source, target, direction)).toEqual(expected);
  });

  it.each([
    ['h: start centre left of the target\'s left edge', card('goal', 0, 0), card('goal', 150, 0), 'h', 'l'],
    ['h: start centre past the target\'s left edge', card('goal', 0, 0), card('goal', 50, 200), 'h', 'r'],
    ['v: target lower', card('goal', 0, 0), card('goal', 0, 10), 'v', 't'],
    ['v: target higher', card('goal', 0, 10), card('goal', 0, 0), 'v', 'b'],
  ] as const)('drop side %s', (_name, start, target, direction, expected) => {
    expect(dropSide(start, target, direction)).toBe(expected);
  });
});

describe('flowPath', () => {
  it.each([
    ['h', 'M 0,0 C 50,0 50,40 100,40'],
    ['v', 'M 0,0 C 0,20 100,20 100,40'],
  ] as const)('%s', (direction, path) => {
    expect(flowPath(0, 0, 100, 40, direction)).toEqual({ path, midX: 50, midY: 20 });
  });
});

describe('places', () => {
  it.each([
    [100, 100, 800, { left: 40, top: 48 }],
    [10, 10, 800, { left: 8, top: 8 }],
    [790, 300, 800, { left: 630, top: 248 }],
    [390, 300, 0, { left: 230, top: 248 }],
  ])('edge popover at %s,%s in a canvas %s wide', (x, y, width, expected) => {
    expect(edgePopoverPlace(x, y, width)).toEqual(expected);
  });

  it.each([
    [100, 100, 800, 600, { left: 100, top: 100 }],
    [790, 590, 800, 600, { left: 660, top: 512 }],
    [2, 2, 800, 600, { left: 8, top: 8 }],
    [500, 500, 0, 0, { left: 260, top: 232 }],
    [50, 50, 100, 50, { left: 8, top: 8 }],
  ])('canvas menu at %s,%s in %sx%s', (x, y, width, height, expected) => {
    expect(canvasMenuPlace(x, y, width, height)).toEqual(expected);
  });

  it.each([
    [{ x: 8, y: 0 }, false],
    [{ x: 6, y: 6 }, true],
    [{ x: 0, y: 9 }, true],
  ])('a long-press moved to %j is dropped: %s', (to, expected) => {
    expect(movedTooFar({ x: 0, y: 0 }, to)).toBe(expected);
  });
});

describe('tabNeighbour', () => {
  const order = [{ id: '1' }, { id: 'plan:5' }, { id: '1/chip:habit:3' }];
  it.each([
    ['1', 1, 'plan:5'],
    ['plan:5', 1, '1/chip:habit:3'],
    ['plan:5', -1, '1'],
    ['1/chip:habit:3', 1, null],
    ['1', -1, null],
    ['gone', 1, null],
  ] as const)('from %s by %i: %s', (current, step, expected) => {
    expect(tabNeighbour(order, current, step)).toBe(expected);
  });
});
