import type { NavIconName } from '../core/ui';

/** The tabs of the "我的" page, in the order of the tab bar and of the arrow-key cycle. */
export const PROFILE_TABS = [
  { key: 'wish', label: '愿望' },
  { key: 'goal', label: '目标' },
  { key: 'habit', label: '习惯' },
  { key: 'plan', label: '计划' },
  { key: 'note', label: '笔记' },
  { key: 'countdown', label: '倒计时' },
  { key: 'category', label: '分类' },
] as const;

export type ProfileTabKey = (typeof PROFILE_TABS)[number]['key'];

export const DEFAULT_PROFILE_TAB: ProfileTabKey = 'habit';

export const PROFILE_INTENT_LINKS: readonly { to: string; icon: NavIconName; label: string }[] = [
  { to: '/goal-map', icon: 'graph', label: '目标地图' },
  { to: '/routes', icon: 'route', label: '路线' },
];

const KEYS: readonly string[] = PROFILE_TABS.map((tab) => tab.key);

/** The tab the URL names exactly, else the habits tab. */
export function currentTabKey(params: URLSearchParams): ProfileTabKey {
  const asked = params.get('tab');
  return asked !== null && KEYS.includes(asked) ? (asked as ProfileTabKey) : DEFAULT_PROFILE_TAB;
}

/** The tab a navigation key leads to from `from`, or null for any other key. */
export function tabForKey(from: ProfileTabKey, key: string): ProfileTabKey | null {
  const index = KEYS.indexOf(from);
  const last = KEYS.length - 1;
  const target =
    key === 'ArrowRight' ? (index + 1) % KEYS.length
    : key === 'ArrowLeft' ? (index + last) % KEYS.length
    : key === 'Home' ? 0
    : key === 'End' ? last
    : -1;
  return target < 0 ? null : (KEYS[target] as ProfileTabKey);
}

export const tabButtonId = (key: ProfileTabKey) => `profile-tab-${key}`;
