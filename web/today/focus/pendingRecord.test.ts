import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  PENDING_FOCUS_KEY,
  markPendingFocus,
  putPendingFocus,
  readPendingFocusList,
  removePendingFocus,
  type PendingFocusSession,
} from './pendingRecord';

const USER = 42;
const OTHER_USER = 'u-7';
const period = (startedAtMs: number): PendingFocusSession => ({
  startedAtMs,
  plannedMinutes: 25,
  target: { kind: 'habit', id: 7 },
  sound: null,
});

/**
 * Lets window B's whole change land while window A is in the middle of its own:
 * right before A's first write to storage, after whatever A read until then.
 * That is where two windows whose storage changes cross meet.
 */
function interleave(changeOfA: () => void, changeOfB: () => void): void {
  const storage = Storage.prototype;
  const write = { setItem: storage.setItem, removeItem: storage.removeItem };
  let pending: (() => void) | null = changeOfB;
  const landB = () => {
    const change = pending;
    pending = null;
    if (!change) return;
    storage.setItem = write.setItem;
    storage.removeItem = write.removeItem;
    change();
  };
  vi.spyOn(storage, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
    landB();
    write.setItem.call(this, key, value);
  });
  vi.spyOn(storage, 'removeItem').mockImplementation(function (this: Storage, key: string) {
    landB();
    write.removeItem.call(this, key);
  });
  try {
    changeOfA();
  } finally {
    vi.restoreAllMocks();
    landB();
  }
}

const starts = (userId: string | number = USER) => readPendingFocusList(userId).map((r) => r.startedAtMs);

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('two windows changing the unsaved periods at the same moment keep each other\'s change', () => {
  it.each([
    { name: 'both store a period', before: [], a: () => putPendingFocus(USER, period(1)), b: () => putPendingFocus(USER, period(2)), left: [1, 2] },
    { name: 'one removes while the other stores', before: [1], a: () => removePendingFocus(USER, 1), b: () => putPendingFocus(USER, period(2)), left: [2] },
    { name: 'one stores while the other removes', before: [2], a: () => putPendingFocus(USER, period(1)), b: () => removePendingFocus(USER, 2), left: [1] },
    { name: 'both remove a period', before: [1, 2, 3], a: () => removePendingFocus(USER, 1), b: () => removePendingFocus(USER, 3), left: [2] },
    { name: 'a mark lands on a period just removed', before: [1, 2], a: () => markPendingFocus(USER, 1, { aliveAtMs: 5 }), b: () => removePendingFocus(USER, 1), left: [2] },
    { name: 'one marks while the other stores', before: [1], a: () => markPendingFocus(USER, 1, { sendingSinceMs: 5 }), b: () => putPendingFocus(USER, period(2)), left: [1, 2] },
  ])('$name', ({ before, a, b, left }) => {
    for (const start of before) putPendingFocus(USER, period(start));
    interleave(a, b);
    expect(starts()).toEqual(left);
  });

  it('two marks of one period from two windows are both kept', () => {
    putPendingFocus(USER, period(1));
    interleave(
      () => markPendingFocus(USER, 1, { aliveAtMs: 5 }),
      () => markPendingFocus(USER, 1, { sendingSinceMs: 6 }),
    );
    expect(readPendingFocusList(USER)).toEqual([{ ...period(1), aliveAtMs: 5, sendingSinceMs: 6 }]);
  });
});

describe('unsaved periods belong to the account that measured them', () => {
  it('each account reads, marks and removes only its own periods', () => {
    putPendingFocus(USER, period(1));
    putPendingFocus(OTHER_USER, period(1));
    putPendingFocus(OTHER_USER, period(2));
    removePendingFocus(USER, 1);
    markPendingFocus(USER, 2, { aliveAtMs: 5 });
    expect(starts()).toEqual([]);
    expect(readPendingFocusList(OTHER_USER)).toEqual([period(1), period(2)]);
  });

  it.each([
    { name: 'a list', stored: JSON.stringify([period(2), period(1)]), left: null },
    { name: 'a single record', stored: JSON.stringify(period(1)), left: null },
    { name: 'a list with an unreadable entry', stored: JSON.stringify([period(1), { startedAtMs: 'x' }]), left: '[{"startedAtMs":"x"}]' },
  ])('the earlier single key holding $name is taken over by the first account that reads it', ({ stored, left }) => {
    localStorage.setItem(PENDING_FOCUS_KEY, stored);
    expect(starts().length).toBeGreaterThan(0);
    expect(starts(OTHER_USER)).toEqual([]);
    expect(localStorage.getItem(PENDING_FOCUS_KEY)).toBe(left);
  });
});
