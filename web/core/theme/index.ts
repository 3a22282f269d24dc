export {
  THEMES,
  THEME_BASE_VARS,
  THEME_STORAGE_KEY,
  DARK_THEME_IDS,
  DEFAULT_THEME_ID,
  applyTheme,
  applyStoredTheme,
  themePalette,
  themeById,
} from './themes';
export type { Theme, ThemePalette } from './themes';
export { themeStore, useThemePalette } from './themeStore';
