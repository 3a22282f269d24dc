import type { NavIconName } from '../ui/NavIcon';

export interface NavItem {
  path: string;
  icon: NavIconName;
  label: string;
  /** Primary items also form the bottom navigation. */
  primary: boolean;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { path: '/', icon: 'target', label: '执行总览', primary: true },
  { path: '/analytics', icon: 'chart', label: '复盘分析', primary: true },
  { path: '/emotion', icon: 'arc', label: '情绪引擎', primary: true },
  { path: '/routes', icon: 'route', label: '路线', primary: false },
  { path: '/goal-map', icon: 'graph', label: '目标地图', primary: false },
  { path: '/profile', icon: 'person', label: '我的', primary: true },
];

/** The maker's separate task-scheduling site. */
export const DRAVOLIN_URL = 'https://dravolin.novaquill.com/';

export type AdminNavItem =
  | { kind: 'link'; path: string; icon: NavIconName; label: string }
  | { kind: 'external'; href: string; icon: NavIconName; label: string; title: string };

export const ADMIN_NAV_ITEMS: readonly AdminNavItem[] = [
  { kind: 'link', path: '/admin', icon: 'gear', label: '管理后台' },
  {
    kind: 'external',
    href: DRAVOLIN_URL,
    icon: 'robot',
    label: 'dravolin',
    title: 'dravolin 任务调度（独立站点，新窗口打开）',
  },
];

export const PAGE_TITLES: Readonly<Record<string, string>> = {
  '/': '执行总览',
  '/analytics': '复盘分析',
  '/emotion': '情绪引擎',
  '/routes': '路线',
  '/goal-map': '目标地图',
  '/account': '账户',
  '/profile': '我的',
  '/admin': '管理后台',
};

export const PRODUCT_NAME = 'Kelvra';

/** The top bar's title for a route path (without query). */
export function pageTitle(path: string): string {
  return Object.hasOwn(PAGE_TITLES, path) ? PAGE_TITLES[path] : PRODUCT_NAME;
}

/** The avatar's letter: the nickname's first character (a whole code point), or "?". */
export function avatarLetter(nickname: string | null | undefined): string {
  const [first] = nickname ?? '';
  return first ?? '?';
}
