import { describe, expect, it } from 'vitest';
import { serviceLength, textLimitProblem } from './textLimits';

describe('text limits as the service counts them', () => {
  it.each([
    ['an emoji counts once', '😀😀', 2],
    ['blanks around the text are not counted', '  跑步  ', 2],
    ['Hebrew letters and markup count one each', 'שלום<script>', 12],
    ['nothing', '', 0],
  ])('%s', (_, text, count) => {
    expect(serviceLength(text)).toBe(count);
  });

  it.each([
    ['fits at the limit', [{ label: '名称', text: '😀'.repeat(80), max: 80 }], ''],
    ['says how many to remove', [{ label: '名称', text: '😀'.repeat(81), max: 80 }], '名称最多 80 个字，现在 81 个字，请删掉 1 个字'],
    [
      'names the first field too long',
      [
        { label: '内容', text: '计', max: 100 },
        { label: '备注', text: 'x'.repeat(600), max: 500 },
        { label: '标题', text: 'x'.repeat(200), max: 100 },
      ],
      '备注最多 500 个字，现在 600 个字，请删掉 100 个字',
    ],
  ])('%s', (_, fields, text) => {
    expect(textLimitProblem(fields)).toBe(text);
  });
});
