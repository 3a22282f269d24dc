import { Suspense, useEffect } from 'react';
import { Navigate, Route, Routes } from 'react-router-dom';
import { authStore } from './auth/authStore';
import { isFocusCardWindow } from './env';
import { AppShell } from './frame/AppShell';
import { RequireAdmin, RequireAuth } from './routes/guards';
import {
  AccountPage,
  AdminPage,
  AnalyticsPage,
  EmotionPage,
  ExecutionPage,
  FocusCardPage,
  GoalMapPage,
  LoginPage,
  ProfilePage,
  RoutesPage,
} from './routes/pages';
import { Loading } from './ui/Loading';

/** Restores the stored sign-in once per document, then draws the focus card or the route table. */
export function App() {
  const initialized = authStore((state) => state.initialized);
  const restore = authStore((state) => state.restore);

  useEffect(() => {
    if (!initialized) void restore();
  }, [initialized, restore]);

  if (isFocusCardWindow()) {
    return (
      <Suspense fallback={<Loading />}>
        <FocusCardPage />
      </Suspense>
    );
  }

  return (
    <Suspense fallback={<Loading />}>
      <Routes>
        <Route path="/login" element={<LoginPage />} />
        <Route path="/focus-card" element={<FocusCardPage />} />
        <Route
          path="/*"
          element={
            <RequireAuth>
              <AppShell>
                <SignedInRoutes />
              </AppShell>
            </RequireAuth>
          }
        />
      </Routes>
    </Suspense>
  );
}

function SignedInRoutes() {
  return (
    <Routes>
      <Route path="/" element={<ExecutionPage />} />
      <Route path="/analytics" element={<AnalyticsPage />} />
      <Route path="/emotion" element={<EmotionPage />} />
      <Route path="/routes" element={<RoutesPage />} />
      <Route path="/goal-map" element={<GoalMapPage />} />
      <Route path="/account" element={<AccountPage />} />
      <Route path="/profile" element={<ProfilePage />} />
      <Route
        path="/admin"
        element={
          <RequireAdmin>
            <AdminPage />
          </RequireAdmin>
        }
      />
      <Route path="/deploy" element={<Navigate to="/" replace />} />
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
