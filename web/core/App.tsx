import { Suspense, useEffect, useRef, type ReactNode } from 'react';
import { Navigate, Route, Routes, useLocation } from 'react-router-dom';
import { authStore } from './auth/authStore';
import LoginPage from './auth/LoginPage';
import { isFocusCardWindow, tokenStore } from './env';
import { AppShell } from './frame/AppShell';
import { RequireAdmin, RequireAuth } from './routes/guards';
import { loadOpeningPage, pages, SIGNED_IN_ROUTES } from './routes/pages';
import { Loading } from './ui/Loading';

const FocusCardPage = pages.focusCard;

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
