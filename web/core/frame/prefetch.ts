import { pageLoaders } from '../routes/pages';

type Loader = () => Promise<unknown>;

/** Navigation path -> loader of that page's module. The goal map loads only when its route opens. */
export const ROUTE_PREFETCH: ReadonlyMap<string, Loader> = new Map<string, Loader>([
  ['/', pageLoaders.execution],
  ['/analytics', pageLoaders.analytics],
  ['/emotion', pageLoaders.emotion],
  ['/routes', pageLoaders.routes],
  ['/account', pageLoaders.account],
  ['/profile', pageLoaders.profile],
  ['/admin', pageLoaders.admin],
]);

const prefetched = new Set<string>();

/** Starts loading a page's code ahead of navigation, at most once per path. */
export function prefetchRoute(path: string): void {
  if (prefetched.has(path)) return;
  const load = ROUTE_PREFETCH.get(path);
  if (!load) return;
  prefetched.add(path);
  load().catch(() => {});
}
