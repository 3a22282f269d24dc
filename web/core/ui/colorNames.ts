/**
 * What a screen reader says for a colour swatch: a colour's hex text tells a listener
 * nothing. Every colour the forms offer has a name here; a colour from elsewhere is read
 * as "颜色" and its text.
 */
const COLOR_NAMES: Readonly<Record<string, string>> = {
  // The plans kit's palette (plans, goals, habits, wishes, countdowns).
  '#3E7C6B': '松石绿',
  '#F3922B': '橙色',
  '#5B8DB8': '雾蓝',
  '#A8583F': '赭红',
  '#7C6BA8': '淡紫',
  '#4A5A52': '灰绿',
  // The categories' palette.
  '#C0563E': '砖红',
  '#D98E32': '琥珀黄',
  '#8C9A5B': '橄榄绿',
  '#3E7C8B': '青蓝',
  '#6B5BA8': '靛紫',
  '#B0637E': '玫红',
  '#7A6A5A': '褐色',
  '#2C5C4F': '墨绿',
};

export function colorName(color: string): string {
  return COLOR_NAMES[color.trim().toUpperCase()] ?? `颜色 ${color}`;
}
