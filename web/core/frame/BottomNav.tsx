import { useEffect } from 'react';
import { NavLink } from 'react-router-dom';
import { NavIcon } from '../ui/NavIcon';
import { NAV_ITEMS } from './navigation';
import { prefetchRoute } from './prefetch';

const PRIMARY_ITEMS = NAV_ITEMS.filter((item) => item.primary);

/** On devices without hover nothing is pointed at: prefetch the primary pages once the bar stands. */
function usePrefetchWithoutHover(): void {
  useEffect(() => {
    if (typeof window.matchMedia !== 'function' || !window.matchMedia('(hover: none)').matches) return;
    const prefetchAll = () => PRIMARY_ITEMS.forEach((item) => prefetchRoute(item.path));
    if (typeof window.requestIdleCallback === 'function') {
      const id = window.requestIdleCallback(prefetchAll, { timeout: 3000 });
      return () => window.cancelIdleCallback(id);
    }
    const timer = setTimeout(prefetchAll, 800);
    return () => clearTimeout(timer);
  }, []);
}

export function BottomNav() {
  usePrefetchWithoutHover();
  return (
    <nav className="bottom-nav" aria-label="主导航">
      {PRIMARY_ITEMS.map((item) => (
        <NavLink
          key={item.path}
          to={item.path}
          end={item.path === '/'}
          className={({ isActive }) => (isActive ? 'bottom-nav__item active' : 'bottom-nav__item')}
        >
          <span className="bottom-nav__icon">
            <NavIcon name={item.icon} />
          </span>
          <span className="bottom-nav__label">{item.label}</span>
        </NavLink>
      ))}
    </nav>
  );
}
