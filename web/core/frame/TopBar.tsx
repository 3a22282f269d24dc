import { useLocation, useNavigate } from 'react-router-dom';
import { authStore } from '../auth/authStore';
import { useWindowDrag, WindowControls } from '../chrome';
import { THEMES, themeStore } from '../theme';
import { avatarLetter, pageTitle } from './navigation';

export const TOPBAR_TITLE_ID = 'topbar-title';

const DRAG_EXCLUSION = 'button, a, input, select, textarea';

export function TopBar({ onMenu }: { onMenu: () => void }) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const nickname = authStore((state) => state.user?.nickname);
  const hasUser = authStore((state) => state.user !== null);
  const themeId = themeStore((state) => state.themeId);
  const drag = useWindowDrag(DRAG_EXCLUSION, true);
  const displayName = hasUser ? (nickname ?? '') : '未登录';

  return (
    <header className="topbar" {...drag}>
      <button type="button" className="menu-btn" aria-label="打开导航" onClick={onMenu}>
        ☰
      </button>
      <h1 id={TOPBAR_TITLE_ID} className="topbar__title" tabIndex={-1}>
        {pageTitle(pathname)}
      </h1>
      <div className="topbar__spacer" />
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
      <button
        type="button"
        className="account-btn"
        title="账户与设置"
        aria-label={`账户：${displayName}`}
        onClick={() => navigate('/account')}
      >
        <span className="account-btn__avatar">{avatarLetter(nickname)}</span>
        <span className="account-btn__name">{displayName}</span>
      </button>
      <WindowControls />
    </header>
  );
}
