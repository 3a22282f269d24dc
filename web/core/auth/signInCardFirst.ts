/**
 * The sign-in card drawn before the scripts run. index.html carries the card's
 * markup, rendered at build time from `App` on "/login", in a template; a small
 * inline script (`drawSignInCardFirst`, copied into the page) puts it into the
 * root element when the window would show nothing but the sign-in card, so the
 * card is drawn before the scripts are loaded and run. The entry then hydrates
 * that markup instead of rendering anew: the same elements stay, with what was
 * typed and the focus. A press on the card's buttons before that is held and
 * made again once the page is live.
 */
import { BASE_PATH_PREFIX, FOCUS_CARD_LABEL, MOBILE_USER_AGENT } from '../env/environment';
import { ROUTER_BASE_PATH, signInPathFor, TOKEN_KEY } from '../env';
import { DEFAULT_THEME_ID, THEME_STORAGE_KEY } from '../theme';

/** Marks the root element while it holds the drawn card and the page's scripts have not taken it over. */
export const DRAWN_FIRST_ATTRIBUTE = 'data-drawn-first';

/** What the inline script needs to know, fixed at build time. */
export interface SignInCardFirstSettings {
  templateId: string;
  drawnAttribute: string;
  tokenKey: string;
  themeKey: string;
  defaultThemeId: string;
  basePathPrefix: string;
  focusCardLabel: string;
  mobileUserAgent: string;
}

/** The settings as this build has them, for a card in the template of that id. */
export function signInCardFirstSettings(templateId: string): SignInCardFirstSettings {
  return {
    templateId,
    drawnAttribute: DRAWN_FIRST_ATTRIBUTE,
    tokenKey: TOKEN_KEY,
    themeKey: THEME_STORAGE_KEY,
    defaultThemeId: DEFAULT_THEME_ID,
    basePathPrefix: BASE_PATH_PREFIX,
    focusCardLabel: FOCUS_CARD_LABEL,
    mobileUserAgent: MOBILE_USER_AGENT.source,
  };
}

interface HeldPress {
  button: HTMLButtonElement | null;
}

declare global {
  interface Window {
    __ORVANE_SIGN_IN_HELD__?: HeldPress;
  }
}

/**
 * Runs inline, before the scripts. Its source is copied into the page as it
 * stands, so it uses nothing from outside its own body. Draws the card only in
 * the desktop shell's main window, with no sign-in stored or handed over, the
 * default theme, and a path that leads to the sign-in page (every path but the
 * focus card's). Returns whether it drew the card.
 */
export function drawSignInCardFirst(settings: SignInCardFirstSettings): boolean {
  const root = document.getElementById('root');
  const template = document.getElementById(settings.templateId);
  const bridge = window.__ORVANE_IPC__;
  if (!root || !(template instanceof HTMLTemplateElement) || !bridge) return false;
  if (bridge.windowLabel === settings.focusCardLabel) return false;
  if (new RegExp(settings.mobileUserAgent, 'i').test(navigator.userAgent)) return false;
  const theme = localStorage.getItem(settings.themeKey);
  if (localStorage.getItem(settings.tokenKey) || (theme && theme !== settings.defaultThemeId)) return false;
  if (location.hash.indexOf('mp_token=') >= 0) return false;
  const path = location.pathname;
  const base = path.indexOf(settings.basePathPrefix) === 0 ? settings.basePathPrefix : '';
  const route = path.slice(base.length).toLowerCase().replace(/\/+$/, '');
  if (route === '/' + settings.focusCardLabel) return false;

  document.documentElement.classList.add('desktop-shell');
  root.replaceChildren(template.content.cloneNode(true));
  root.setAttribute(settings.drawnAttribute, '');
  const held: HeldPress = { button: null };
  window.__ORVANE_SIGN_IN_HELD__ = held;
  root.addEventListener(
    'click',
    (event) => {
      const button = event.target instanceof Element ? event.target.closest('button') : null;
      if (!button || !root.hasAttribute(settings.drawnAttribute)) return;
      event.preventDefault();
      event.stopPropagation();
      held.button = button;
    },
    true,
  );
  return true;
}

/**
 * Runs inline when the page's entry script cannot be loaded (network, a broken
 * build). Its source is copied into the page as it stands. The page would stay
 * blank, or show a drawn card whose buttons do nothing: the root is taken out
 * of use and a notice with a button that loads the page again takes the focus.
 */
export function showEntryLoadFailure(): void {
  document.getElementById('root')?.setAttribute('inert', '');
  const notice = document.createElement('div');
  notice.setAttribute('role', 'alert');
  notice.style.cssText =
    'position:fixed;left:50%;top:24px;transform:translateX(-50%);z-index:2000;display:flex;align-items:center;gap:12px;' +
    'max-width:calc(100vw - 32px);padding:12px 16px;border-radius:10px;background:#fff;color:#1f2430;' +
    'box-shadow:0 8px 24px rgba(20,30,60,.16);font:14px/1.5 system-ui,sans-serif';
  const text = document.createElement('span');
  text.textContent = '页面未能加载，请检查网络后重新加载';
  const reload = document.createElement('button');
  reload.type = 'button';
  reload.textContent = '重新加载';
  reload.style.cssText = 'padding:6px 14px;border:0;border-radius:8px;background:#2559E0;color:#fff;font:inherit;cursor:pointer';
  reload.addEventListener('click', () => location.reload());
  notice.append(text, reload);
  document.body.append(notice);
  reload.focus();
}

/**
 * Start-up: whether the root holds the card drawn before the scripts. If so the
 * page takes it over from here on (the entry hydrates it), on "/login": any
 * other path is replaced by it, as the sign-in guard would do.
 */
export function takeOverDrawnSignInCard(root: HTMLElement): boolean {
  if (!root.hasAttribute(DRAWN_FIRST_ATTRIBUTE)) return false;
  root.removeAttribute(DRAWN_FIRST_ATTRIBUTE);
  const signInPath = signInPathFor(ROUTER_BASE_PATH);
  if (location.pathname !== signInPath) history.replaceState(null, '', signInPath);
  return true;
}

/** What was typed into a field of the drawn card before the page took it over; the empty text otherwise. */
export function typedBeforeStart(fieldId: string): string {
  if (!window.__ORVANE_SIGN_IN_HELD__) return '';
  const field = document.getElementById(fieldId);
  return field instanceof HTMLInputElement ? field.value : '';
}

/** Once the sign-in page is live: makes again the press held while the card was drawn, at most once. */
export function releaseHeldPress(): void {
  const held = window.__ORVANE_SIGN_IN_HELD__;
  if (!held) return;
  delete window.__ORVANE_SIGN_IN_HELD__;
  if (held.button?.isConnected) held.button.click();
}
