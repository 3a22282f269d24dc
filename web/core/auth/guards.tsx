import type { ReactNode } from 'react';
import { Navigate } from 'react-router-dom';
import { authStore } from './authStore';
import { Loading } from '../ui/Loading';

const RESTORING = '恢复会话中…';

/** The children for a signed-in user; the sign-in page for anyone else. */
export function RequireAuth({ children }: { children: ReactNode }) {
  const initialized = authStore((state) => state.initialized);
  const user = authStore((state) => state.user);
  if (!initialized) return <Loading text={RESTORING} />;
  if (!user) return <Navigate to="/login" replace />;
  return <>{children}</>;
}

/** The children only for an administrator (`is_admin` exactly true); others go home. */
export function RequireAdmin({ children }: { children: ReactNode }) {
  const initialized = authStore((state) => state.initialized);
  const user = authStore((state) => state.user);
  if (!initialized) return <Loading text={RESTORING} />;
  if (!user) return <Navigate to="/login" replace />;
  if (user.is_admin !== true) return <Navigate to="/" replace />;
  return <>{children}</>;
}
