import { create } from 'zustand';
import { authApi, type Credentials, type User } from '../api';
import { tokenStore } from '../env';

export interface AuthState {
  user: User | null;
  /** True once the stored sign-in has been restored (or not), or a sign-in succeeded. */
  initialized: boolean;
  login(credentials: Credentials): Promise<void>;
  logout(): void;
  setUser(user: User | null): void;
  restore(): Promise<void>;
}

/**
 * Counts sign-ins and sign-outs, so that a restore which started before one of
 * them neither overwrites nor clears the newer session when it ends.
 */
let session = 0;
let restoring: Promise<void> | null = null;

export const authStore = create<AuthState>()((set) => ({
  user: null,
  initialized: false,

  async login(credentials) {
    const answer = await authApi.login(credentials);
    session += 1;
    tokenStore.set(answer.access_token);
    set({ user: answer.user, initialized: true });
  },

  logout() {
    session += 1;
    tokenStore.clear();
    set({ user: null });
  },

  setUser(user) {
    set({ user });
  },

  restore() {
    restoring ??= restoreStoredSession(set).finally(() => {
      restoring = null;
    });
    return restoring;
  },
}));

type SetAuth = (partial: Partial<AuthState>) => void;

async function restoreStoredSession(set: SetAuth): Promise<void> {
  const startedIn = session;
  if (!tokenStore.get()) {
    set({ user: null, initialized: true });
    return;
  }
  try {
    const user = await authApi.me();
    set(session === startedIn ? { user, initialized: true } : { initialized: true });
  } catch {
    if (session !== startedIn) {
      set({ initialized: true });
      return;
    }
    tokenStore.clear();
    set({ user: null, initialized: true });
  }
}
