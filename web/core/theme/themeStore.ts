import { useMemo } from 'react';
import { create } from 'zustand';
import { applyTheme, storedThemeId, themeById, themePalette, type ThemePalette } from './themes';

interface ThemeState {
  themeId: string;
  setTheme(id: string): void;
}

/**
 * The current theme. Components read it through the hook with a selector
 * (`themeStore((s) => s.themeId)`); `setTheme` applies, stores and re-renders.
 */
export const themeStore = create<ThemeState>()((set) => ({
  themeId: themeById(storedThemeId()).id,
  setTheme(id) {
    set({ themeId: applyTheme(id).id });
  },
}));

/** The current theme's chart colours; re-renders its user when the theme changes. */
export function useThemePalette(): ThemePalette {
  const themeId = themeStore((state) => state.themeId);
  return useMemo(() => themePalette(themeId), [themeId]);
}
