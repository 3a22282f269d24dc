import { describe, expect, it } from 'vitest';
import type { PendingFocusSession } from './pendingRecord';
import { isLost } from './recovery';

const NOW = Date.UTC(2026, 2, 14, 8, 0, 0);
const START = NOW - 600_000;
const record = (marks: Partial<PendingFocusSession> = {}): PendingFocusSession => ({
  startedAtMs: START,
  plannedMinutes: 25,
  target: { kind: 'habit', id: 7 },
  sound: null,
  ...marks,
});

describe('a period is lost only when no window holds it and no save of it may still land', () => {
  it.each([
    { name: 'left without marks', stored: record(), held: null, lost: true },
    { name: 'held by this window', stored: record(), held: START, lost: false },
    { name: 'this window holds another period', stored: record(), held: NOW - 5_000, lost: true },
    { name: 'marked alive 20 s ago by another window', stored: record({ aliveAtMs: NOW - 20_000 }), held: null, lost: false },
    { name: 'marked alive 200 s ago', stored: record({ aliveAtMs: NOW - 200_000 }), held: null, lost: true },
    { name: 'marked alive by a clock ahead of this one', stored: record({ aliveAtMs: NOW + 20_000 }), held: null, lost: false },
    { name: 'its save went out 5 s ago', stored: record({ sendingSinceMs: NOW - 5_000 }), held: null, lost: false },
    { name: 'its save went out 90 s ago', stored: record({ sendingSinceMs: NOW - 90_000 }), held: null, lost: true },
  ])('$name: $lost', ({ stored, held, lost }) => {
    expect(isLost(stored, held, NOW)).toBe(lost);
  });
});
