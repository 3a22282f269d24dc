import { forwardRef } from 'react';
import { NavLink } from 'react-router-dom';
import { authStore } from '../auth/authStore';
import { NavIcon, type NavIconName } from '../ui/NavIcon';
import { ADMIN_NAV_ITEMS, NAV_ITEMS, PRODUCT_NAME } from './navigation';
import { prefetchRoute } from './prefetch';

interface SidebarProps {
  open: boolean;
  onNavigate: () => void;
}

const itemClass = ({ isActive }: { isActive: boolean }) => (isActive ? 'nav-item active' : 'nav-item');

function ItemFace({ icon, label }: { icon: NavIconName; label: string }) {
  return (
    <>
      <span className="nav-item__icon">
        <NavIcon name={icon} />
      </span>
      <span className="nav-item__label">{label}</span>
    </>
  );
}

/**
 * An in-app entry: pointing at it starts loading its page, choosing it closes the drawer.
 * Its tooltip names it where the icon rail hides the label.
 */
function SidebarLink({ path, icon, label, onNavigate }: { path: string; icon: NavIconName; label: string; onNavigate: () => void }) {
  return (
    <NavLink to={path} end={path === '/'} className={itemClass} title={label} onMouseEnter={() => prefetchRoute(path)} onClick={onNavigate}>
      <ItemFace icon={icon} label={label} />
    </NavLink>
  );
}

export const SIDEBAR_ID = 'app-sidebar';

export const Sidebar = forwardRef<HTMLElement, SidebarProps>(function Sidebar({ open, onNavigate }, ref) {
  const isAdmin = authStore((state) => state.user?.is_admin === true);
  return (
    <aside
      ref={ref}
      id={SIDEBAR_ID}
      className={open ? 'sidebar open' : 'sidebar'}
      // Open, it is the phone's drawer: a modal dialog over the page.
      role={open ? 'dialog' : undefined}
      aria-modal={open || undefined}
      aria-label={open ? '导航' : undefined}
    >
      <a className="brand" href="/" target="_blank" rel="noopener noreferrer" title="前往Kelvra官网">
        <span className="brand__logo" aria-hidden="true">{PRODUCT_NAME[0]}</span>
        <span className="brand__name">Kelvra Orvane</span>
      </a>
      <nav className="sidebar__nav">
        {NAV_ITEMS.map((item) => (
          <SidebarLink key={item.path} path={item.path} icon={item.icon} label={item.label} onNavigate={onNavigate} />
        ))}
      </nav>
      {isAdmin && (
        <div className="sidebar__footer sidebar__admin">
          <div className="sidebar__caption">管理员</div>
          {ADMIN_NAV_ITEMS.map((item) =>
            item.kind === 'link' ? (
              <SidebarLink key={item.path} path={item.path} icon={item.icon} label={item.label} onNavigate={onNavigate} />
            ) : (
              <a key={item.href} className="nav-item" href={item.href} target="_blank" rel="noopener noreferrer" title={item.title}>
                <ItemFace icon={item.icon} label={item.label} />
              </a>
            ),
          )}
        </div>
      )}
      <div className="sidebar__footer sidebar__tagline">目标清晰，每天向前一步。</div>
    </aside>
  );
});
