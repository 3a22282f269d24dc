import { describe, expect, it } from 'vitest';
import { DARK_THEME_IDS, THEMES } from '../theme';
import { PHONE_QUERY, SMALL_PHONE_QUERY } from '../ui';
import { readFileSync } from 'node:fs';

const read = (name: string) => readFileSync(new URL(name, import.meta.url), 'utf8');
/** The stylesheet's files in the order the entry loads them. */
const files = [...read('./index.ts').matchAll(/^import '(\.\/[\w-]+\.css)';$/gm)].map((m) => read(m[1]));

/** Every style rule of the stylesheet, with the media condition it sits in ('' for none). */
function rules(): { media: string; selector: string; style: CSSStyleDeclaration }[] {
  const found: { media: string; selector: string; style: CSSStyleDeclaration }[] = [];
  for (const css of files) {
    const element = document.createElement('style');
    element.textContent = css;
    document.head.append(element);
    const walk = (list: CSSRuleList, media: string) => {
      for (const rule of Array.from(list)) {
        if (rule instanceof CSSMediaRule) walk(rule.cssRules, rule.media.mediaText);
        else if (rule instanceof CSSStyleRule) found.push({ media, selector: rule.selectorText, style: rule.style });
      }
    };
    walk(element.sheet!.cssRules, '');
    element.remove();
  }
  return found;
}

const all = rules();

/** The contrast ratio of two #rrggbb colours, as accessibility guidelines define it. */
function contrast(a: string, b: string): number {
  const luminance = (hex: string) => {
    const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16) / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}
const declared = (selector: string, property: string, media = '') =>
  all.filter((r) => r.media === media && r.selector.split(/\s*,\s*/).includes(selector)).map((r) => r.style.getPropertyValue(property)).filter(Boolean).at(-1);

describe('global stylesheet', () => {
  it('is loaded from its files', () => {
    expect(files.length).toBeGreaterThanOrEqual(7);
  });

  it('declares the default theme on the root element, value for value', () => {
    for (const [property, value] of Object.entries(THEMES[0].vars)) {
      expect([property, declared(':root', property)]).toEqual([property, value]);
    }
  });

  it('defines the whole shared class vocabulary', () => {
    const vocabulary = [
      'card', 'card-title', 'grid', 'grid-hero', 'cols-2', 'cols-3', 'cols-4', 'cols-5', 'section', 'section__title',
      'row', 'wrap', 'muted', 'empty', 'pill', 'gray', 'btn', 'primary', 'ghost', 'danger', 'sm', 'btn--sm', 'seg',
      'active', 'field', 'row-actions', 'row-act', 'row-act--warn', 'tab', 'theme-dots', 'theme-dot', 'chip', 'icon',
      'color-dot', 'toggle-line', 'chip-row', 'modal-overlay', 'modal-panel', 'modal-actions', 'confirm-title',
      'confirm-text', 'form-field', 'form-error', 'sp', 'sp-trigger', 'sp-popup', 'loading', 'async-state',
      'page-header', 'stat', 'xp-bar', 'ach-grid', 'app-shell', 'sidebar', 'sidebar-backdrop', 'nav-item', 'brand',
      'topbar', 'content', 'bottom-nav', 'menu-btn', 'win-controls', 'win-btn', 'login-wrap', 'login-card',
      'field-label', 'field-error', 'login-close', 'desktop-shell',
    ];
    const selectors = all.map((r) => r.selector).join(' ');
    const missing = vocabulary.filter((name) => !new RegExp(`\\.${name}(?![\\w-])`).test(selectors));
    expect(missing).toEqual([]);
  });

  it.each([
    ['.sidebar-backdrop', PHONE_QUERY, '55'],
    ['.sidebar', PHONE_QUERY, '60'],
    ['.modal-overlay', '', '900'],
    ['.sp-popup', '', '950'],
    ['.sp-popup--sheet', '', '960'],
  ])('stacks %s at %s', (selector, media, z) => {
    expect(declared(selector, 'z-index', media)).toBe(z);
  });

  it('drops the four- and five-column grids to two on small phones, the width the pages ask for their compact variants', () => {
    expect(declared('.grid.cols-4', 'grid-template-columns', SMALL_PHONE_QUERY)).toBe('repeat(2, minmax(0, 1fr))');
  });

  it.each([
    ['(max-width: 992px)', '188px'],
    ['(min-width: 769px) and (max-width: 991px)', '72px'],
    ['', '224px'],
  ])('gives the sidebar its width at %s', (media, width) => {
    expect(declared(':root', '--sidebar-w', media)).toBe(width);
  });

  it('keeps danger, warning and success out of the themes', () => {
    for (const theme of THEMES) {
      expect(Object.keys(theme.vars).filter((name) => /danger|warn|success|shadow/.test(name))).toEqual([]);
    }
  });

  it('writes danger text readably on the surface of every theme, light and dark', () => {
    for (const theme of THEMES) {
      const danger = DARK_THEME_IDS.includes(theme.id) ? declared('[data-theme="dark"]', '--c-danger') : declared(':root', '--c-danger');
      expect(contrast(danger!, theme.vars['--c-surface'] ?? declared(':root', '--c-surface')!), theme.id).toBeGreaterThanOrEqual(4.5);
    }
  });

  it.each(['--shadow', '--shadow-sm'])('draws %s in the desktop shell as sharp rings that keep the blurred shadow\'s fall-off', (token) => {
    const blurred = shadows(declared(':root', token)!);
    const rings = shadows(declared(':root.desktop-shell', token)!);
    expect(blurred.every((layer) => layer.blur > 0)).toBe(true);
    expect(rings.length).toBeGreaterThan(1);
    expect(rings.every((ring) => ring.blur === 0)).toBe(true);
    // Outside the box's top (the offset lifts the shadow off it), its sides and its bottom edge.
    for (const side of [-1, 0, 1] as const) {
      for (let outside = 0; outside <= 20; outside += 0.5) {
        const gap = Math.abs(shadowAlpha(rings, side, outside) - shadowAlpha(blurred, side, outside));
        // Two steps of 8-bit alpha: a difference the eye cannot find on any theme's background.
        expect([side, outside, gap < 2 / 255]).toEqual([side, outside, true]);
      }
    }
  });
});

interface Shadow {
  y: number;
  blur: number;
  spread: number;
  alpha: number;
}

/** The layers of a box-shadow value written as `0 Ypx [BLURpx [SPREADpx]] rgba(r, g, b, a)`. */
function shadows(value: string): Shadow[] {
  return [...value.matchAll(/0 (\d+)px(?: (\d+)(?:px)?)?(?: (\d+)px)? rgba\([^)]*?,\s*([\d.]+)\)/g)].map((m) => ({
    y: Number(m[1]),
    blur: Number(m[2] ?? 0),
    spread: Number(m[3] ?? 0),
    alpha: Number(m[4]),
  }));
}

/** The standard normal distribution function (Abramowitz and Stegun 7.1.26, to 1.5e-7). */
function normal(x: number): number {
  const t = 1 / (1 + 0.3275911 * (Math.abs(x) / Math.SQRT2));
  const erf = 1 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429)))) * Math.exp(-(x * x) / 2);
  return x >= 0 ? (1 + erf) / 2 : (1 - erf) / 2;
}

/**
 * The alpha the shadow layers lay `outside` px beyond a straight edge of the box: its top
 * (side -1), a side (0) or its bottom (1). A blur of B px is a Gaussian of deviation B / 2.
 */
function shadowAlpha(layers: Shadow[], side: -1 | 0 | 1, outside: number): number {
  const clear = layers.reduce((left, layer) => {
    const reach = layer.spread + side * layer.y - outside; // how far the layer's edge lies beyond the point
    const cover = layer.blur === 0 ? (reach > 0 ? 1 : 0) : normal(reach / (layer.blur / 2));
    return left * (1 - layer.alpha * cover);
  }, 1);
  return 1 - clear;
}
