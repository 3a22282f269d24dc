import { Suspense, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useLocation } from 'react-router-dom';
import { CONTENT_AREA_ID, useFocusTrap } from '../ui/focus';
import { Loading } from '../ui/Loading';
import { PHONE_QUERY } from '../ui/mediaQueries';
import { BottomNav } from './BottomNav';
import { Sidebar } from './Sidebar';
import { TOPBAR_TITLE_ID, TopBar } from './TopBar';

/** The frame around every signed-in page: sidebar (a drawer on phones), top bar, content, bottom bar. */
export function AppShell({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  // The drawer belongs to the path it was opened on: any path change closes it in the same render.
  const [drawerPath, setDrawerPath] = useState<string | null>(null);
  const drawerOpen = drawerPath === pathname;
  const content = useRef<HTMLElement>(null);
  const sidebar = useRef<HTMLElement>(null);
  // Null until the first path is shown: entering the frame (after signing in, say) counts as a path change.
  const shownPath = useRef<string | null>(null);
  const closeDrawer = () => setDrawerPath(null);

  // An open drawer takes the focus and keeps Tab inside; closing it hands the focus back to the menu button.
  useFocusTrap(drawerOpen, sidebar, 'first', closeDrawer);
  useCloseWhenWide(drawerOpen, closeDrawer);

  useLayoutEffect(() => {
    // A content area drawn for the first time stands at the top already; scrolling it would only
    // force the whole frame's first layout inside the task that built it.
    if (shownPath.current === null || shownPath.current === pathname) return;
    content.current?.scrollTo?.({ top: 0 });
  }, [pathname]);

  useEffect(() => {
    if (shownPath.current === pathname) return;
    const entering = shownPath.current === null;
    shownPath.current = pathname;
    const focusTitle = () => {
      if (!content.current || content.current.contains(document.activeElement)) return;
      document.getElementById(TOPBAR_TITLE_ID)?.focus();
    };
    // Entering the frame: the focus moves once the frame has been drawn, for the same reason.
    if (entering) requestAnimationFrame(focusTitle);
    else focusTitle();
  }, [pathname]);

  return (
    <div className="app-shell">
      {drawerOpen && <div className="sidebar-backdrop" onClick={closeDrawer} />}
      <Sidebar ref={sidebar} open={drawerOpen} onNavigate={closeDrawer} />
      <div className="app-main">
        <TopBar drawerOpen={drawerOpen} onMenu={() => setDrawerPath(pathname)} />
        <main ref={content} id={CONTENT_AREA_ID} className="content" tabIndex={-1}>
          <Suspense fallback={<Loading />}>{children}</Suspense>
        </main>
      </div>
      <BottomNav />
    </div>
  );
}

/** The drawer exists only in the phone layout: widening the window past it closes the drawer. */
function useCloseWhenWide(open: boolean, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!open || typeof window.matchMedia !== 'function') return;
    const phone = window.matchMedia(PHONE_QUERY);
    const onChange = () => {
      if (!phone.matches) closeRef.current();
    };
    phone.addEventListener('change', onChange);
    return () => phone.removeEventListener('change', onChange);
  }, [open]);
}
