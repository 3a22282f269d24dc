import axios, { AxiosHeaders, type AxiosAdapter, type AxiosInstance, type InternalAxiosRequestConfig } from 'axios';
import { hasShellIpc } from '../shell';
import { isDesktopShell, isMiniProgramSession, ROUTER_BASE_PATH, signInPathFor, tokenStore } from '../env';
import { ApiError, failureMessage } from './ApiError';
import { API_BASE, REQUEST_TIMEOUT_MS } from './base';
import { ipcFetchAdapter } from './ipcFetchAdapter';
import { noteServiceAnswered, noteServiceUnanswered } from './serviceDay';

interface MiniProgram {
  reLaunch?: (options: { url: string }) => unknown;
}

declare global {
  interface Window {
    /** The WeChat JS interface, present inside the mini program's web view. */
    wx?: { miniProgram?: MiniProgram };
  }
}

export const MINI_PROGRAM_REAUTH_URL = '/pages/orvane/index?reauth=1';

/** The document's location, as the expired-sign-in rule reads and changes it. */
export const documentLocation = {
  path: (): string => location.pathname,
  /** Loads a new document (a full page load with its own history entry). */
  load: (path: string): void => location.assign(path),
};

function relaunchMiniProgram(): boolean {
  const miniProgram = window.wx?.miniProgram;
  if (typeof miniProgram?.reLaunch !== 'function') return false;
  try {
    miniProgram.reLaunch({ url: MINI_PROGRAM_REAUTH_URL });
    return true;
  } catch {
    return false;
  }
}

/**
 * An expired sign-in: drop the token and go back to signing in. Only when the
 * token the failed request carried is still the stored one, so that a late 401
 * of an older session never signs out a newer one.
 */
function expireSignIn(carriedToken: string | null): void {
  if (tokenStore.get() !== carriedToken) return;
  tokenStore.clear();
  if (isMiniProgramSession() && relaunchMiniProgram()) return;
  const signInPath = signInPathFor(ROUTER_BASE_PATH);
  if (!documentLocation.path().startsWith(signInPath)) documentLocation.load(signInPath);
}

function carriedToken(config: InternalAxiosRequestConfig | undefined): string | null {
  const header = AxiosHeaders.from(config?.headers ?? {}).get('Authorization');
  return typeof header === 'string' && header.startsWith('Bearer ') ? header.slice('Bearer '.length) || null : null;
}

/** Turns any failure of the HTTP library into an `ApiError`. */
export function toApiError(failure: unknown): ApiError {
  if (failure instanceof ApiError) return failure;
  if (!axios.isAxiosError(failure)) return new ApiError(failureMessage({ status: 0 }), 0);
  const status = failure.response?.status ?? 0;
  const message = failureMessage({
    status,
    body: failure.response?.data,
    code: failure.code,
    transportMessage: failure.message,
  });
  return new ApiError(message, status);
}

/** The transport: the shell's HTTP bridge in mobile shells, else the page's own requests. */
export function chooseAdapter(): AxiosAdapter | undefined {
  return hasShellIpc() && !isDesktopShell() ? ipcFetchAdapter : undefined;
}

export function createApiClient(adapter: AxiosAdapter | undefined = chooseAdapter()): AxiosInstance {
  const client = axios.create({
    baseURL: API_BASE,
    timeout: REQUEST_TIMEOUT_MS,
    headers: { 'Content-Type': 'application/json' },
    withCredentials: false,
    ...(adapter ? { adapter } : {}),
  });
  client.interceptors.request.use((config) => {
    const token = tokenStore.get();
    if (token) config.headers.set('Authorization', `Bearer ${token}`);
    return config;
  });
  client.interceptors.response.use(
    (response) => {
      noteServiceAnswered();
      return response;
    },
    (failure: unknown) => {
      const error = toApiError(failure);
      if (error.status === 0 || error.status >= 500) noteServiceUnanswered();
      if (error.status === 401) expireSignIn(carriedToken(axios.isAxiosError(failure) ? failure.config : undefined));
      throw error;
    },
  );
  return client;
}

/** The one REST client of this document; every API object calls through it. */
export const apiClient = createApiClient();
