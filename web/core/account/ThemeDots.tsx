import { THEMES, themeStore } from '../theme';

/** One round button per theme, filled with its primary colour; a click switches the whole site. */
export function ThemeDots() {
  const themeId = themeStore((state) => state.themeId);
  return (
    <div className="theme-dots" title="切换主题">
      {THEMES.map((theme) => (
        <button
          key={theme.id}
          type="button"
          className={theme.id === themeId ? 'theme-dot active' : 'theme-dot'}
          style={{ background: theme.vars['--c-primary'] }}
          title={theme.name}
          aria-label={`切换主题：${theme.name}`}
          aria-pressed={theme.id === themeId}
          onClick={() => themeStore.getState().setTheme(theme.id)}
        />
      ))}
    </div>
  );
}
