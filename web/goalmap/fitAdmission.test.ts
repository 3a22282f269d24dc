import type { Edge, Node } from '@xyflow/react';
import { describe, expect, it } from 'vitest';
import { framesByHand as frames } from '../core/testing';
import { cardsComingIntoView, createAdmission, fitAllViewport, hiddenCopies, hideWaiting, shownRect } from './fitAdmission';
import { createMountSlices } from './mountSlices';
import { cutCards } from './uncutView';

const card = (id: string, x: number, y: number): Node => ({ id, position: { x, y }, data: {}, measured: { width: 100, height: 50 } });

describe('cardsComingIntoView', () => {
  const before = { x: 0, y: 0, width: 300, height: 200 };
  const after = { x: 0, y: 0, width: 1000, height: 600 };
  it.each([
    ['in view before and after', card('a', 10, 10), []],
    ['touching the old edge from outside', card('a', 300, 10), ['a']],
    ['half in the old view', card('a', 250, 10), []],
    ['only in the new view', card('a', 500, 300), ['a']],
    ['out of both', card('a', 1200, 10), []],
  ])('a card %s', (_, node, coming) => {
    expect(cardsComingIntoView([node], before, after)).toEqual(coming);
  });

  it('keeps the map order and reads the view from the viewport', () => {
    const nodes = [card('c', 800, 0), card('a', 0, 0), card('b', 400, 0)];
    const zoomedIn = shownRect({ x: 0, y: 0, zoom: 2 }, 600, 400);
    const fitted = fitAllViewport(nodes, 600, 400, 0.15, 2);
    expect(cardsComingIntoView(nodes, zoomedIn, shownRect(fitted, 600, 400))).toEqual(['c', 'b']);
  });
});

describe('fitAllViewport', () => {
  const boxes = (nodes: Node[]) => nodes.map((node) => ({ ...node.position, width: 100, height: 50 }));

  it('shows every card when they fit at the least zoom', () => {
    const nodes = [card('a', 0, 0), card('b', 2000, 1000)];
    const fitted = fitAllViewport(nodes, 600, 400, 0.15, 2);
    expect(fitted.zoom).toBeGreaterThan(0.15);
    expect(cutCards(boxes(nodes), fitted, 600, 400)).toBe(0);
  });

  it('shows the top left corner of a map too large, cutting no card, below the top strip, at most a quarter of the canvas from it', () => {
    // A column 80 cards tall, 100 apart: at zoom 0.15, centred, its cards stand across the top and bottom edges.
    const nodes = Array.from({ length: 80 }, (_, at) => card(`c${at}`, 40, 30 + at * 100));
    const fitted = fitAllViewport(nodes, 600, 400, 0.15, 2, 40);
    expect(cutCards(boxes(nodes), fitted, 600, 400)).toBe(0);
    expect(fitted.zoom).toBeGreaterThanOrEqual(0.15);
    expect(fitted.zoom).toBeLessThan(0.3);
    const [dx, dy] = [fitted.x - (24 - 40 * fitted.zoom), fitted.y - (40 + 24 - 30 * fitted.zoom)];
    expect(dx).toBeGreaterThanOrEqual(0);
    expect(dx).toBeLessThanOrEqual(600 / 4);
    expect(dy).toBeGreaterThanOrEqual(0);
    expect(dy).toBeLessThanOrEqual(400 / 4);
  });
});

describe('hideWaiting', () => {
  const nodes = [card('a', 0, 0), card('b', 200, 0), card('c', 400, 0)];
  const edges: Edge[] = [
    { id: 'a-b', source: 'a', target: 'b' },
    { id: 'b-c', source: 'b', target: 'c' },
    { id: 'c-a', source: 'c', target: 'a' },
  ];

  it('hides the waiting cards and every edge touching one; the rest keep their objects', () => {
    const drawn = hideWaiting(nodes, edges, new Set(['b']));
    expect(drawn.nodes.map((node) => !!node.hidden)).toEqual([false, true, false]);
    expect(drawn.edges.map((edge) => !!edge.hidden)).toEqual([true, true, false]);
    expect(drawn.nodes[0]).toBe(nodes[0]);
    expect(drawn.edges[2]).toBe(edges[2]);
    expect(nodes[1].hidden).toBeUndefined();
  });

  it('keeps the hidden copy of a card and its edges while they wait, and makes a new one when the card changes', () => {
    const hidden = hiddenCopies();
    const first = hideWaiting(nodes, edges, new Set(['b', 'c']), hidden);
    const next = hideWaiting(nodes, edges, new Set(['c']), hidden);
    expect(next.nodes[2]).toBe(first.nodes[2]);
    expect(next.edges[2]).toBe(first.edges[2]);
    const moved = { ...nodes[2], position: { x: 500, y: 0 } };
    const after = hideWaiting([nodes[0], nodes[1], moved], edges, new Set(['c']), hidden);
    expect(after.nodes[2]).not.toBe(first.nodes[2]);
    expect(after.nodes[2]).toMatchObject({ hidden: true, position: { x: 500, y: 0 } });
  });

  it('hands the lists on as they are when no card waits', () => {
    const drawn = hideWaiting(nodes, edges, new Set());
    expect(drawn.nodes).toBe(nodes);
    expect(drawn.edges).toBe(edges);
  });
});

describe('createAdmission', () => {
  it('hides the cards coming at once and admits them a slice per frame in their order, from the frame after the one that hid them', () => {
    const clock = frames();
    const seen: string[][] = [];
    const admission = createAdmission(createMountSlices(2, clock.next), clock.next, (waiting) => seen.push([...waiting]));
    admission.hide(['a', 'b', 'c', 'd', 'e']);
    expect(seen.at(-1)).toEqual(['a', 'b', 'c', 'd', 'e']);
    clock.run();
    expect(seen.at(-1)).toEqual(['a', 'b', 'c', 'd', 'e']);
    clock.run();
    expect(seen.at(-1)).toEqual(['c', 'd', 'e']);
    admission.hide(['d', 'f']);
    expect(seen.at(-1)).toEqual(['c', 'd', 'e', 'f']);
    clock.run();
    expect(seen.at(-1)).toEqual(['e', 'f']);
    clock.run();
    expect(seen.at(-1)).toEqual([]);
  });

  it.each([0, 1])('admits nothing more once stopped %s frame(s) after hiding, and hiding no card changes nothing', (framesBefore) => {
    const clock = frames();
    const seen: string[][] = [];
    const admission = createAdmission(createMountSlices(1, clock.next), clock.next, (waiting) => seen.push([...waiting]));
    admission.hide([]);
    expect(seen).toEqual([]);
    admission.hide(['a', 'b']);
    for (let frame = 0; frame < framesBefore; frame += 1) clock.run();
    admission.stop();
    for (let frame = 0; frame < 3; frame += 1) clock.run();
    expect(seen).toEqual([['a', 'b']]);
  });
});
