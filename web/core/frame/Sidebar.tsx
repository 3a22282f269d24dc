import { NavLink } from 'react-router-dom';
import { authStore } from '../auth/authStore';
import { NavIcon } from '../ui/NavIcon';
import { ADMIN_NAV_ITEMS, NAV_ITEMS, PRODUCT_NAME } from './navigation';
import { prefetchRoute } from './prefetch';

interface SidebarProps {
  open: boolean;
  onNavigate: () => void;
}

const itemClass = ({ isActive }: { isActive: boolean }) => (isActive ? 'nav-item active' : 'nav-item');

export function Sidebar({ open, onNavigate }: SidebarProps) {
  const isAdmin = authStore((state) => state.user?.is_admin === true);
  return (
    <aside className={open ? 'sidebar open' : 'sidebar'}>
      <a className="brand" href="/" target="_blank" rel="noopener noreferrer" title="前往Kelvra官网" aria-label="前往Kelvra官网">
        <span className="brand__logo">{PRODUCT_NAME[0]}</span>
        <span className="brand__name">Kelvra Orvane</span>
      </a>
      <nav className="sidebar__nav">
        {NAV_ITEMS.map((item) => (
          <NavLink
            key={item.path}
            to={item.path}
            end={item.path === '/'}
            className={itemClass}
            onMouseEnter={() => prefetchRoute(item.path)}
            onClick={onNavigate}
          >
            <span className="nav-item__icon">
              <NavIcon name={item.icon} />
            </span>
            <span className="nav-item__label">{item.label}</span>
          </NavLink>
        ))}
      </nav>
      {isAdmin && (
        <div className="sidebar__footer sidebar__admin">
          <div className="sidebar__caption">管理员</div>
          {ADMIN_NAV_ITEMS.map((item) =>
            item.kind === 'link' ? (
              <NavLink
                key={item.path}
                to={item.path}
                className={itemClass}
                onMouseEnter={() => prefetchRoute(item.path)}
                onClick={onNavigate}
              >
                <span className="nav-item__icon">
                  <NavIcon name={item.icon} />
                </span>
                <span className="nav-item__label">{item.label}</span>
              </NavLink>
            ) : (
              <a key={item.href} className="nav-item" href={item.href} target="_blank" rel="noopener noreferrer" title={item.title}>
                <span className="nav-item__icon">
                  <NavIcon name={item.icon} />
                </span>
                <span className="nav-item__label">{item.label}</span>
              </a>
            ),
          )}
        </div>
      )}
      <div className="sidebar__footer sidebar__tagline">目标清晰，每天向前一步。</div>
    </aside>
  );
}
