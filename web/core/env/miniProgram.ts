import { tokenStore } from './tokenStore';

export const MINI_PROGRAM_SESSION_KEY = 'novaquill.mp.session';

/**
 * Takes over a sign-in handed over by the WeChat mini program in the URL
 * fragment (#mp=1&mp_token=...): stores the token, marks the tab as a
 * mini-program session and drops the fragment from the address.
 */
export function miniProgramHandoff(): void {
  if (!location.hash) return;
  const params = new URLSearchParams(location.hash.slice(1));
  const token = params.get('mp_token');
  if (!token || params.get('mp') !== '1') return;
  tokenStore.set(token);
  try {
    sessionStorage.setItem(MINI_PROGRAM_SESSION_KEY, '1');
  } catch {
    // without the flag an expired sign-in falls back to the web sign-in page
  }
  history.replaceState(history.state, '', location.pathname + location.search);
}

export function isMiniProgramSession(): boolean {
  try {
    return sessionStorage.getItem(MINI_PROGRAM_SESSION_KEY) === '1';
  } catch {
    return false;
  }
}
