export { AppShell } from './AppShell';
export { Sidebar } from './Sidebar';
export { TopBar } from './TopBar';
export { BottomNav } from './BottomNav';
export { NAV_ITEMS, ADMIN_NAV_ITEMS, PAGE_TITLES, pageTitle, avatarLetter } from './navigation';
export { prefetchRoute, setRoutePrefetch } from './prefetch';
