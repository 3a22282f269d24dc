type Loader = () => Promise<unknown>;

/** Navigation path -> loader of that page's module, as the app's route table gives it. */
let routeLoaders: ReadonlyMap<string, Loader> = new Map();

/** The frame knows no page: the app hands it the loaders its navigation may start early. */
export function setRoutePrefetch(loaders: ReadonlyMap<string, Loader>): void {
  routeLoaders = loaders;
}

const prefetched = new Set<string>();

/** Starts loading a page's code ahead of navigation, at most once per path. */
export function prefetchRoute(path: string): void {
  if (prefetched.has(path)) return;
  const load = routeLoaders.get(path);
  if (!load) return;
  prefetched.add(path);
  load().catch(() => {});
}
