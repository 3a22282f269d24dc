import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { applyStoredTheme, applyTheme, themePalette, themeStore, THEMES, THEME_STORAGE_KEY, useThemePalette } from './index';

const root = document.documentElement;
const rootVar = (name: string) => root.style.getPropertyValue(name);

afterEach(() => {
  localStorage.clear();
  root.removeAttribute('style');
  root.removeAttribute('data-theme');
});

describe('themes', () => {
  it('starts in modern-blue with nothing stored, and stores it on first application', () => {
    applyStoredTheme();
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('modern-blue');
    expect(rootVar('--c-primary')).toBe('#2559E0');
    expect(rootVar('--c-radius')).toBe('14px');
    expect(root.hasAttribute('data-theme')).toBe(false);
  });

  it.each([
    ['deep-sea', 'dark', '#5B9BF0'],
    ['muted-slate', null, '#4A5670'],
    ['forest-green', 'dark', '#3EC08A'],
    ['no-such-theme', null, '#2559E0'],
  ])('%s: data-theme %s, primary ink %s', (id, dark, ink) => {
    applyTheme('deep-sea');
    applyTheme(id);
    expect(root.getAttribute('data-theme')).toBe(dark);
    expect(rootVar('--c-primary-ink')).toBe(ink);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe(id === 'no-such-theme' ? 'modern-blue' : id);
  });

  it('gives every theme the same base and fifteen colours', () => {
    for (const theme of THEMES) {
      expect(Object.keys(theme.vars)).toHaveLength(14 + 15);
      expect(Object.values(theme.vars).every((value) => value !== undefined && value !== '')).toBe(true);
    }
    expect(THEMES.map((t) => t.id)).toEqual(['modern-blue', 'warm-earth', 'creative-pink', 'deep-sea', 'forest-green', 'muted-slate']);
  });

  it('answers modern-blue colours for an unknown id', () => {
    expect(themePalette('nope')).toEqual(themePalette('modern-blue'));
    expect(themePalette('deep-sea')).toMatchObject({ primary: '#1E6FD9', bg: '#0f1726', primarySoft: 'rgba(30,111,217,.14)' });
  });

  it('starts the store from the stored theme', async () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'warm-earth');
    vi.resetModules();
    const fresh = await import('./themeStore');
    expect(fresh.themeStore.getState().themeId).toBe('warm-earth');
  });
});

describe('theme store', () => {
  function Swatch() {
    const palette = useThemePalette();
    return <span data-testid="swatch">{palette.primary}</span>;
  }

  it('re-renders palette users at once when the theme changes', () => {
    render(<Swatch />);
    act(() => themeStore.getState().setTheme('creative-pink'));
    expect(screen.getByTestId('swatch').textContent).toBe('#C22B76');
    expect(rootVar('--c-primary')).toBe('#C22B76');
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('creative-pink');
    act(() => themeStore.getState().setTheme('creative-pink'));
    expect(themeStore.getState().themeId).toBe('creative-pink');
    act(() => themeStore.getState().setTheme('modern-blue'));
    expect(screen.getByTestId('swatch').textContent).toBe('#2559E0');
  });
});
