import { describe, expect, it } from 'vitest';
import { framesByHand as frames } from '../core/testing';
import { createMountSlices } from './mountSlices';

describe('createMountSlices', () => {
  it('draws a frame budget at once and the rest a slice per frame, in the order they came', () => {
    const clock = frames();
    const slices = createMountSlices(3, clock.next);
    const mounted: number[] = [];
    const at = Array.from({ length: 8 }, (_, card) => (slices.take() ? (mounted.push(card), 'now') : (slices.wait(() => mounted.push(card)), 'later')));
    expect(at).toEqual(['now', 'now', 'now', 'later', 'later', 'later', 'later', 'later']);
    clock.run();
    expect(mounted).toEqual([0, 1, 2, 3, 4, 5]);
    clock.run();
    expect(mounted).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);
    clock.run();
    expect(clock.asked).toBe(0);
  });

  it('forgets a card that went away before its slice, and gives a new frame its full budget', () => {
    const clock = frames();
    const slices = createMountSlices(1, clock.next);
    const mounted: string[] = [];
    expect(slices.take()).toBe(true);
    const drop = slices.wait(() => mounted.push('gone'));
    slices.wait(() => mounted.push('kept'));
    drop();
    clock.run();
    expect(mounted).toEqual(['kept']);
    clock.run();
    expect(slices.take()).toBe(true);
  });
});
