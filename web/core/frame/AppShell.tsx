import { Suspense, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useLocation } from 'react-router-dom';
import { CONTENT_AREA_ID } from '../ui/focus';
import { useLayer } from '../ui/layers';
import { Loading } from '../ui/Loading';
import { BottomNav } from './BottomNav';
import { Sidebar } from './Sidebar';
import { TOPBAR_TITLE_ID, TopBar } from './TopBar';

/** The frame around every signed-in page: sidebar (a drawer on phones), top bar, content, bottom bar. */
export function AppShell({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const [drawerOpen, setDrawerOpen] = useState(false);
  const content = useRef<HTMLElement>(null);
  const shownPath = useRef(pathname);

  useLayer(drawerOpen, (event) => {
    if (event.key !== 'Escape') return false;
    setDrawerOpen(false);
    return true;
  });

  useLayoutEffect(() => {
    if (shownPath.current === pathname) return;
    content.current?.scrollTo?.({ top: 0 });
  }, [pathname]);

  useEffect(() => {
    if (shownPath.current === pathname) return;
    shownPath.current = pathname;
    setDrawerOpen(false);
    if (!content.current?.contains(document.activeElement)) document.getElementById(TOPBAR_TITLE_ID)?.focus();
  }, [pathname]);

  const closeDrawer = () => setDrawerOpen(false);
  return (
    <div className="app-shell">
      {drawerOpen && <div className="sidebar-backdrop" onClick={closeDrawer} />}
      <Sidebar open={drawerOpen} onNavigate={closeDrawer} />
      <div className="app-main">
        <TopBar onMenu={() => setDrawerOpen(true)} />
        <main ref={content} id={CONTENT_AREA_ID} className="content" tabIndex={-1}>
          <Suspense fallback={<Loading />}>{children}</Suspense>
        </main>
      </div>
      <BottomNav />
    </div>
  );
}
