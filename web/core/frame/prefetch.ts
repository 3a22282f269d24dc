import { pageLoaders, SIGNED_IN_ROUTES } from '../routes/pages';

type Loader = () => Promise<unknown>;

/** Navigation path -> loader of that page's module. The goal map loads only when its route opens. */
export const ROUTE_PREFETCH: ReadonlyMap<string, Loader> = new Map<string, Loader>(
  SIGNED_IN_ROUTES.filter((route) => route.page !== 'goalMap').map((route) => [route.path, pageLoaders[route.page]]),
);

const prefetched = new Set<string>();

/** Starts loading a page's code ahead of navigation, at most once per path. */
export function prefetchRoute(path: string): void {
  if (prefetched.has(path)) return;
  const load = ROUTE_PREFETCH.get(path);
  if (!load) return;
  prefetched.add(path);
  load().catch(() => {});
}
