import { describe, expect, it } from 'vitest';
import { CATEGORY_COLORS } from '../../records/categories';
import { COLOR_PALETTE } from './colorPalette';
import { colorName } from './colorNames';

describe('colorName', () => {
  it.each([
    ['the plans palette', COLOR_PALETTE],
    ['the categories palette', CATEGORY_COLORS],
  ])('names every colour of %s in words, each differently', (_, palette) => {
    const names = palette.map(colorName);
    expect(names.filter((name) => /#|颜色/.test(name))).toEqual([]);
    expect(new Set(names).size).toBe(palette.length);
  });

  it('reads a colour it has no name for as its text, whatever its case', () => {
    expect(colorName('#3e7c6b')).toBe(colorName('#3E7C6B'));
    expect(colorName('#123456')).toBe('颜色 #123456');
  });
});
