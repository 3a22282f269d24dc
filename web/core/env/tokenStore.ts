import { invoke } from '../shell';

export const TOKEN_KEY = 'novaquill.dash.token';

/**
 * Sends the token to the shell's widget token file; the empty text means signed
 * out. Fire and forget: outside the shell, or when the shell fails, nothing happens.
 */
export function mirrorToken(token: string): void {
  try {
    invoke('widget_token_write', { token }).catch(() => {});
  } catch {
    // the bridge itself threw; the stored token stays as it is
  }
}

/** The bearer token, shared by every window of the origin. */
export const tokenStore = {
  /** The stored token; null when none (the empty text counts as none). */
  get(): string | null {
    return localStorage.getItem(TOKEN_KEY) || null;
  },
  set(token: string): void {
    localStorage.setItem(TOKEN_KEY, token);
    mirrorToken(token);
  },
  clear(): void {
    localStorage.removeItem(TOKEN_KEY);
    mirrorToken('');
  },
};

/** Start-up: tell the shell which token this window starts with. */
export function mirrorStoredToken(): void {
  mirrorToken(tokenStore.get() ?? '');
}
