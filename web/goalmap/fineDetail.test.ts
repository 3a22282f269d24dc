import { describe, expect, it } from 'vitest';
import { fineDetailShows } from './fineDetail';

describe('fineDetailShows', () => {
  it.each([
    // zoom, shows: at full size and zoomed out a few steps yes; a quarter and Fit View of a large map (the least zoom) no
    [2, true],
    [1, true],
    [0.5, true],
    [0.25, false],
    [0.15, false],
  ])('at zoom %s: %s', (zoom, shows) => {
    expect(fineDetailShows(zoom)).toBe(shows);
  });
});
