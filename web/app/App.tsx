import { Suspense, useEffect, useRef, type ReactNode } from 'react';
import { Navigate, Route, Routes, useLocation } from 'react-router-dom';
import { authStore } from '../core/auth/authStore';
import LoginPage from '../core/auth/LoginPage';
import { isFocusCardWindow, tokenStore } from '../core/env';
import { AppShell } from '../core/frame/AppShell';
import { setRoutePrefetch } from '../core/frame/prefetch';
import { RequireAdmin, RequireAuth } from '../core/auth/guards';
import { loadOpeningPage, pages, ROUTE_PREFETCH, SIGNED_IN_ROUTES } from './pages';
import { Loading } from '../core/ui/Loading';

const FocusCardPage = pages.focusCard;

// The navigation starts loading a page's code when it is pointed at.
setRoutePrefetch(ROUTE_PREFETCH);

/** Restores the stored sign-in once per document, then draws the focus card or the route table. */
export function App() {
  const initialized = authStore((state) => state.initialized);
  const restore = authStore((state) => state.restore);

  const openedOn = useRef(useLocation().pathname);

  useEffect(() => {
    if (initialized) return;
    // The page opened on loads while the stored sign-in is restored, not after it.
    if (tokenStore.get() && !isFocusCardWindow()) loadOpeningPage(openedOn.current);
    void restore();
  }, [initialized, restore]);

  if (isFocusCardWindow()) {
    return (
      <WhileLoading>
        <FocusCardPage />
      </WhileLoading>
    );
  }

  // The sign-in page is part of the entry and needs no fallback; outside a
  // boundary it is hydrated with the rest of the tree when it was drawn first.
  return (
    <Routes>
      <Route path="/login" element={<LoginPage />} />
      <Route path="/focus-card" element={<WhileLoading><FocusCardPage /></WhileLoading>} />
      <Route
        path="/*"
        element={
          <WhileLoading>
            <RequireAuth>
              <AppShell>
                <SignedInRoutes />
              </AppShell>
            </RequireAuth>
          </WhileLoading>
        }
      />
    </Routes>
  );
}

function WhileLoading({ children }: { children: ReactNode }) {
  return <Suspense fallback={<Loading />}>{children}</Suspense>;
}

function SignedInRoutes() {
  return (
    <Routes>
      {SIGNED_IN_ROUTES.map(({ path, page, adminOnly }) => {
        const Page = pages[page];
        return <Route key={path} path={path} element={adminOnly ? <RequireAdmin><Page /></RequireAdmin> : <Page />} />;
      })}
      <Route path="/deploy" element={<Navigate to="/" replace />} />
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
