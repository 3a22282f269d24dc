import { currentWindowLabel, hasShellIpc } from '../shell';

export const MOBILE_USER_AGENT = /android|iphone|ipad/i;
export const FOCUS_CARD_LABEL = 'focus-card';
export const BASE_PATH_PREFIX = '/orvane';

/** True inside the desktop shell: the shell's bridge is present and the user agent is no phone or tablet. */
export function isDesktopShell(): boolean {
  return hasShellIpc() && !MOBILE_USER_AGENT.test(navigator.userAgent);
}

/** True in the floating focus card window. */
export function isFocusCardWindow(): boolean {
  return currentWindowLabel() === FOCUS_CARD_LABEL;
}

/** The router's base path for a page path: "/orvane" under that prefix, else "/". */
export function basePathFor(pathname: string): string {
  return pathname.startsWith(BASE_PATH_PREFIX) ? BASE_PATH_PREFIX : '/';
}

/** Fixed for the life of the document. */
export const ROUTER_BASE_PATH = basePathFor(typeof location === 'undefined' ? '/' : location.pathname);

/** The sign-in page's path under a base path ("/login" for the base "/"). */
export function signInPathFor(basePath: string): string {
  return `${basePath === '/' ? '' : basePath}/login`;
}
