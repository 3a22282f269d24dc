import { useLocation, useNavigate } from 'react-router-dom';
import { authStore } from '../auth/authStore';
import { useWindowDrag, WindowControls } from '../chrome';
import { useLevel } from '../account/level';
import { ThemeDots } from '../account/ThemeDots';
import { avatarLetter, pageTitle } from './navigation';
import { SIDEBAR_ID } from './Sidebar';

export const TOPBAR_TITLE_ID = 'topbar-title';

const DRAG_EXCLUSION = 'button, a, input, select, textarea';

export function TopBar({ drawerOpen, onMenu }: { drawerOpen: boolean; onMenu: () => void }) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const nickname = authStore((state) => state.user?.nickname);
  const hasUser = authStore((state) => state.user !== null);
  const userId = authStore((state) => state.user?.id);
  const level = useLevel(userId);
  const drag = useWindowDrag(DRAG_EXCLUSION, true);
  const displayName = hasUser ? (nickname ?? '') : '未登录';
  const levelName = level ? `，等级 ${level.level}` : '';

  return (
    <header className="topbar" {...drag}>
      <button
        type="button"
        className="menu-btn"
        aria-label="打开导航"
        aria-expanded={drawerOpen}
        aria-controls={SIDEBAR_ID}
        onClick={onMenu}
      >
        ☰
      </button>
      <h1 id={TOPBAR_TITLE_ID} className="topbar__title" tabIndex={-1}>
        {pageTitle(pathname)}
      </h1>
      <div className="topbar__spacer" />
      <ThemeDots />
      <button
        type="button"
        className="account-btn"
        title="账户与设置"
        onClick={() => navigate('/account')}
      >
        {/* The name is read from the hidden text: it holds the level, and stays when the phone layout hides the name. */}
        <span className="visually-hidden">{`账户：${displayName}${levelName}`}</span>
        <span className="account-btn__avatar" aria-hidden="true">
          {avatarLetter(nickname)}
          {level && <span className="level-badge">{`Lv.${level.level}`}</span>}
        </span>
        <span className="account-btn__name" aria-hidden="true">
          {displayName}
        </span>
      </button>
      <WindowControls />
    </header>
  );
}
