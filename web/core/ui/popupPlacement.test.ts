import { describe, expect, it } from 'vitest';
import { placeUnderAnchor } from './popupPlacement';

describe('placeUnderAnchor', () => {
  const place = placeUnderAnchor(200);
  const viewport = { width: 1000, height: 800 };
  it.each([
    // The popup would end 2 px into the bottom margin; above, its top would stand exactly 8 px from the top: not more.
    ['stays below when above leaves exactly 8 px', { left: 10, top: 414, bottom: 444, width: 100 }, 400, 392],
    ['goes above when above leaves 9 px', { left: 10, top: 415, bottom: 445, width: 100 }, 400, 9],
    ['stays below when it ends exactly 8 px from the bottom', { left: 10, top: 356, bottom: 386, width: 100 }, 400, 392],
  ])('%s', (_name, anchor, height, top) => {
    expect(place(anchor, height, viewport).top).toBe(top);
  });

  it('starts at the left margin in a viewport narrower than the popup', () => {
    expect(place({ left: 50, top: 10, bottom: 40, width: 100 }, 100, { width: 150, height: 800 })).toEqual({ left: 8, top: 46, width: 200 });
  });
});
