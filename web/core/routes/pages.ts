import { lazy, type ComponentType } from 'react';

type PageModule = Promise<{ default: ComponentType }>;

/**
 * Loaders of the page modules. Each page is a module of its own, loaded the
 * first time its route is drawn or earlier by the navigation's prefetch; both
 * use the same loader, so a prefetched page opens without further loading.
 */
export const pageLoaders = {
  focusCard: (): PageModule => import('../../today/FocusCardPage'),
  execution: (): PageModule => import('../../today/ExecutionPage'),
  analytics: (): PageModule => import('../../analytics/AnalyticsPage'),
  emotion: (): PageModule => import('../../analytics/EmotionPage'),
  routes: (): PageModule => import('../../admin/RoutesPage'),
  goalMap: (): PageModule => import('../../goalmap/GoalMapPage'),
  account: (): PageModule => import('../account/AccountPage'),
  profile: (): PageModule => import('../../records/ProfilePage'),
  admin: (): PageModule => import('../../admin/AdminPage'),
};

/** The page module each path of the signed-in route table draws. */
const PAGE_AT_PATH: ReadonlyMap<string, keyof typeof pageLoaders> = new Map([
  ['/', 'execution'],
  ['/analytics', 'analytics'],
  ['/emotion', 'emotion'],
  ['/routes', 'routes'],
  ['/goal-map', 'goalMap'],
  ['/account', 'account'],
  ['/profile', 'profile'],
  ['/admin', 'admin'],
]);

/**
 * Starts loading the module of the page a document opens on. Its route draws the page
 * only once the stored sign-in has been restored, a request to the service: loading the
 * code meanwhile, instead of after, spares the page that wait. A failure is left to the
 * route, which loads the module again when it draws the page.
 */
export function loadOpeningPage(path: string): void {
  const page = PAGE_AT_PATH.get(path);
  if (page) pageLoaders[page]().catch(() => {});
}

export const FocusCardPage = lazy(pageLoaders.focusCard);
export const ExecutionPage = lazy(pageLoaders.execution);
export const AnalyticsPage = lazy(pageLoaders.analytics);
export const EmotionPage = lazy(pageLoaders.emotion);
export const RoutesPage = lazy(pageLoaders.routes);
export const GoalMapPage = lazy(pageLoaders.goalMap);
export const AccountPage = lazy(pageLoaders.account);
export const ProfilePage = lazy(pageLoaders.profile);
export const AdminPage = lazy(pageLoaders.admin);
