import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

type PageModule = Promise<{ default: ComponentType }>;

/**
 * Loaders of the page modules. Each page is a module of its own, loaded the
 * first time its route is drawn or earlier by the navigation's prefetch; both
 * use the same loader, so a prefetched page opens without further loading.
 */
export const pageLoaders = {
  focusCard: (): PageModule => import('../today/FocusCardPage'),
  execution: (): PageModule => import('../today/ExecutionPage'),
  analytics: (): PageModule => import('../analytics/AnalyticsPage'),
  emotion: (): PageModule => import('../analytics/EmotionPage'),
  routes: (): PageModule => import('../admin/RoutesPage'),
  goalMap: (): PageModule => import('../goalmap/GoalMapPage'),
  account: (): PageModule => import('../core/account/AccountPage'),
  profile: (): PageModule => import('../records/ProfilePage'),
  admin: (): PageModule => import('../admin/AdminPage'),
};

export type PageName = keyof typeof pageLoaders;

export interface SignedInRoute {
  path: string;
  page: PageName;
  /** Drawn for administrators only. */
  adminOnly?: boolean;
}

/**
 * The signed-in route table, in order. The routes are drawn from it, and the page a
 * document opens on starts loading from it, so the two can never disagree.
 */
export const SIGNED_IN_ROUTES: readonly SignedInRoute[] = [
  { path: '/', page: 'execution' },
  { path: '/analytics', page: 'analytics' },
  { path: '/emotion', page: 'emotion' },
  { path: '/routes', page: 'routes' },
  { path: '/goal-map', page: 'goalMap' },
  { path: '/account', page: 'account' },
  { path: '/profile', page: 'profile' },
  { path: '/admin', page: 'admin', adminOnly: true },
];

/**
 * Starts loading the module of the page a document opens on. Its route draws the page
 * only once the stored sign-in has been restored, a request to the service: loading the
 * code meanwhile, instead of after, spares the page that wait. A failure is left to the
 * route, which loads the module again when it draws the page.
 */
export function loadOpeningPage(path: string): void {
  const route = SIGNED_IN_ROUTES.find((entry) => entry.path === path);
  if (route) pageLoaders[route.page]().catch(() => {});
}

type Loader = () => Promise<unknown>;

/** Navigation path -> loader of that page's module. The goal map loads only when its route opens. */
export const ROUTE_PREFETCH: ReadonlyMap<string, Loader> = new Map<string, Loader>(
  SIGNED_IN_ROUTES.filter((route) => route.page !== 'goalMap').map((route) => [route.path, pageLoaders[route.page]]),
);

/** Each page as a component that loads its module the first time it is drawn. */
export const pages = Object.fromEntries(
  Object.entries(pageLoaders).map(([name, load]) => [name, lazy(load)]),
) as Record<PageName, LazyExoticComponent<ComponentType>>;
