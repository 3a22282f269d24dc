import { describe, expect, it } from 'vitest';
import { hasFixedTitle, moodByValue, normalizeMood } from './dayRecordRules';

describe('moods', () => {
  it.each([
    [null, null],
    [undefined, null],
    [6, null],
    ['3', null],
    [1, '煎熬'],
    [5, '超棒'],
  ])('moodByValue(%j) -> %j', (value, label) => {
    expect(moodByValue(value)?.label ?? null).toBe(label);
  });

  it.each([
    [null, 3],
    [undefined, 3],
    [0, 3],
    ['abc', 3],
    [4.4, 4],
    [4.5, 5],
    ['2', 2],
    [6, 3],
  ])('normalizeMood(%j) -> %d', (value, mood) => {
    expect(normalizeMood(value)).toBe(mood);
  });
});

describe('fixed note titles', () => {
  it.each([
    [{ title: '周记', title_auto: false }, true],
    [{ title: '周记', title_auto: true }, false],
    [{ title: null, title_auto: false }, false],
  ])('%j -> %s', (note, fixed) => {
    expect(hasFixedTitle(note)).toBe(fixed);
  });
});
