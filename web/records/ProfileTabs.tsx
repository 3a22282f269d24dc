import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useSearchParams } from 'react-router-dom';
import { PlansCard } from '../today/kit';
import { CategoryList } from './CategoryList';
import { CountdownList } from './CountdownList';
import { GoalList } from './GoalList';
import { HabitList } from './HabitList';
import { NoteList } from './NoteList';
import { PROFILE_TABS, currentTabKey, tabButtonId, tabForKey, type ProfileTabKey } from './profileTabs';
import { WishList } from './WishList';

const PANELS: Record<ProfileTabKey, () => ReactNode> = {
  wish: () => <WishList />,
  goal: () => <GoalList />,
  habit: () => <HabitList />,
  plan: () => <PlansCard />,
  note: () => <NoteList />,
  countdown: () => <CountdownList />,
  category: () => <CategoryList />,
};

/**
 * The seven record tabs. The current tab lives in the URL; a tab's panel is
 * created on its first showing and stays mounted, hidden, afterwards.
 */
export function ProfileTabs() {
  const [params, setParams] = useSearchParams();
  const current = currentTabKey(params);
  const [visited, setVisited] = useState<ReadonlySet<ProfileTabKey>>(() => new Set([current]));
  const [focusRequest, setFocusRequest] = useState<ProfileTabKey | null>(null);
  const tabBar = useRef<HTMLDivElement>(null);

  if (!visited.has(current)) setVisited(new Set([...visited, current]));

  useEffect(() => {
    if (focusRequest === null || focusRequest !== current) return;
    tabBar.current?.querySelector<HTMLElement>(`#${tabButtonId(current)}`)?.focus();
    setFocusRequest(null);
  }, [focusRequest, current]);

  const select = (key: ProfileTabKey) => {
    if (key === current) return false;
    const next = new URLSearchParams(params);
    next.set('tab', key);
    setParams(next);
    return true;
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const target = tabForKey(current, event.key);
    if (target === null) return;
    event.preventDefault();
    if (select(target)) setFocusRequest(target);
  };

  return (
    <div className="card">
      <div ref={tabBar} className="tabs" role="tablist" aria-label="我的内容">
        {PROFILE_TABS.map(({ key, label }) => {
          const active = key === current;
          return (
            <button
              key={key}
              id={tabButtonId(key)}
              type="button"
              role="tab"
              aria-selected={active}
              aria-controls={`${tabButtonId(key)}-panel`}
              tabIndex={active ? 0 : -1}
              className={active ? 'tab active' : 'tab'}
              onClick={() => select(key)}
              onKeyDown={onKeyDown}
            >
              {label}
            </button>
          );
        })}
      </div>
      {PROFILE_TABS.map(({ key }) => (
        <div
          key={key}
          id={`${tabButtonId(key)}-panel`}
          role="tabpanel"
          aria-labelledby={tabButtonId(key)}
          tabIndex={0}
          hidden={key !== current || !visited.has(key)}
        >
          {visited.has(key) && PANELS[key]()}
        </div>
      ))}
    </div>
  );
}
