export interface Theme {
  id: string;
  /** Shown as tooltip and in accessible names. */
  name: string;
  /** Custom properties written onto the root element. */
  vars: Record<string, string>;
}

/** The chart colours of a theme. */
export interface ThemePalette {
  primary: string;
  primarySoft: string;
  accent: string;
  text: string;
  muted: string;
  border: string;
  surface: string;
  bg: string;
}

export const THEME_STORAGE_KEY = 'novaquill.dash.theme';

/** Radius, spacing, type sizes and line heights: the same in every theme. */
export const THEME_BASE_VARS: Record<string, string> = {
  '--c-radius': '14px',
  '--c-space-1': '4px',
  '--c-space-2': '8px',
  '--c-space-3': '16px',
  '--c-space-4': '24px',
  '--fs-1': '12px',
  '--fs-2': '14px',
  '--fs-3': '16px',
  '--fs-4': '20px',
  '--fs-5': '24px',
  '--fs-6': '32px',
  '--lh-tight': '1.3',
  '--lh-normal': '1.55',
  '--lh-relaxed': '1.7',
};

const COLOUR_PROPERTIES = [
  '--c-primary',
  '--c-primary-ink',
  '--c-primary-soft',
  '--c-primary-50',
  '--c-primary-100',
  '--c-primary-600',
  '--c-primary-700',
  '--c-primary-800',
  '--c-on-primary',
  '--c-accent',
  '--c-bg',
  '--c-surface',
  '--c-text',
  '--c-muted',
  '--c-border',
] as const;

type Colours = { [P in (typeof COLOUR_PROPERTIES)[number]]: string };

function theme(id: string, name: string, colours: readonly string[]): Theme {
  const named = Object.fromEntries(COLOUR_PROPERTIES.map((property, i) => [property, colours[i]])) as Colours;
  return { id, name, vars: { ...THEME_BASE_VARS, ...named } };
}

/** In the order of the theme dots; the first is the default. */
export const THEMES: readonly Theme[] = [
  theme('modern-blue', 'Modern Blue', [
    '#2559E0', '#2559E0', 'rgba(47,107,255,.12)', '#EFF4FF', '#DBE6FF', '#2559E0', '#1F52D6', '#1A45B8',
    '#FFFFFF', '#19c2c2', '#f5f7fb', '#ffffff', '#1f2430', '#5C6675', '#e8ecf3',
  ]),
  theme('warm-earth', 'Warm Earth', [
    '#55701D', '#4F691B', 'rgba(107,142,35,.14)', '#F2F4ED', '#E2E6D5', '#55701D', '#445A16', '#364812',
    '#FFFFFF', '#c98a3b', '#f7f5ef', '#fffdf8', '#2c2a22', '#5C6675', '#ece6d8',
  ]),
  theme('creative-pink', 'Creative Pink', [
    '#C22B76', '#B8286F', 'rgba(232,67,147,.12)', '#FAEDF4', '#F4D7E7', '#C22B76', '#9E2160', '#7D1A4C',
    '#FFFFFF', '#fd79a8', '#fbfafc', '#ffffff', '#2b2730', '#5C6675', '#f0e9ef',
  ]),
  theme('deep-sea', 'Deep Sea', [
    '#1E6FD9', '#5B9BF0', 'rgba(30,111,217,.14)', '#1A2E52', '#1D3A6E', '#1A5FC2', '#1550A6', '#114087',
    '#FFFFFF', '#16d6c6', '#0f1726', '#162032', '#e7edf6', '#94A3B8', '#23304a',
  ]),
  theme('forest-green', 'Forest Green', [
    '#0F7A50', '#3EC08A', 'rgba(31,157,107,.14)', '#14352A', '#175040', '#0D6B46', '#0A563A', '#084530',
    '#FFFFFF', '#7bc96f', '#0f1a14', '#15241B', '#e6f2ea', '#94A3B8', '#21382b',
  ]),
  theme('muted-slate', 'Muted Slate', [
    '#4A5670', '#4A5670', 'rgba(91,107,134,.14)', '#F2F3F5', '#E1E4E9', '#4A5670', '#3B455C', '#2D3548',
    '#FFFFFF', '#9aa7bd', '#f2f3f5', '#ffffff', '#2f343d', '#5C6675', '#e6e8ec',
  ]),
];

export const DEFAULT_THEME_ID = THEMES[0].id;
export const DARK_THEME_IDS: readonly string[] = ['deep-sea', 'forest-green'];

/** The theme of an id, or the default theme when no theme has it. */
export function themeById(id: string | null | undefined): Theme {
  return THEMES.find((t) => t.id === id) ?? THEMES[0];
}

export function storedThemeId(): string {
  return localStorage.getItem(THEME_STORAGE_KEY) || DEFAULT_THEME_ID;
}

/** Writes a theme onto the root element, marks dark themes and stores the choice. */
export function applyTheme(id: string): Theme {
  const chosen = themeById(id);
  const root = document.documentElement;
  for (const [property, value] of Object.entries(chosen.vars)) root.style.setProperty(property, value);
  if (DARK_THEME_IDS.includes(chosen.id)) root.setAttribute('data-theme', 'dark');
  else root.removeAttribute('data-theme');
  localStorage.setItem(THEME_STORAGE_KEY, chosen.id);
  return chosen;
}

/** Start-up: applies the stored theme, the default when none is stored. */
export function applyStoredTheme(): void {
  applyTheme(storedThemeId());
}

export function themePalette(id: string): ThemePalette {
  const { vars } = themeById(id);
  return {
    primary: vars['--c-primary'],
    primarySoft: vars['--c-primary-soft'],
    accent: vars['--c-accent'],
    text: vars['--c-text'],
    muted: vars['--c-muted'],
    border: vars['--c-border'],
    surface: vars['--c-surface'],
    bg: vars['--c-bg'],
  };
}
