import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GoalView } from './goalList';
import { useDrawnView } from './useDrawnView';

describe('useDrawnView', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const drawnAfter = (switches: GoalView[]) => {
    const hook = renderHook(({ view }) => useDrawnView(view), { initialProps: { view: switches[0] } });
    const seen: (GoalView | null)[] = [hook.result.current];
    for (const view of switches.slice(1)) {
      hook.rerender({ view });
      seen.push(hook.result.current);
    }
    return { hook, seen };
  };

  it.each([
    ['opening on the list', ['list'], ['list']],
    ['opening on the map', ['map'], ['map']],
    ['the list back to the map', ['list', 'map'], ['list', 'map']],
    ['the map to the list: nothing until a frame is drawn', ['map', 'list'], ['map', null]],
  ] as const)('%s', (_, switches, expected) => {
    expect(drawnAfter([...switches]).seen).toEqual(expected);
  });

  it('draws the list in a task after the next frame', () => {
    const { hook } = drawnAfter(['map', 'list']);
    act(() => vi.advanceTimersToNextFrame());
    expect(hook.result.current).toBeNull();
    act(() => vi.runOnlyPendingTimers());
    expect(hook.result.current).toBe('list');
  });

  it('back to the map before the list came: the map, and the list does not come after', () => {
    const { hook } = drawnAfter(['map', 'list', 'map']);
    expect(hook.result.current).toBe('map');
    act(() => vi.runAllTimers());
    expect(hook.result.current).toBe('map');
  });
});
