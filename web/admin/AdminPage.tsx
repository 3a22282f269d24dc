import { useEffect, useLayoutEffect, useRef } from 'react';
import { useSearchParams } from 'react-router-dom';
import { CONTENT_AREA_ID } from '../core/ui';
import { AppUpdatesAdmin } from './AppUpdatesAdmin';
import { SoundsAdmin } from './SoundsAdmin';
import { TemplatesAdmin } from './TemplatesAdmin';
import './admin.css';

export type AdminTab = 'templates' | 'sounds' | 'updates';

const TABS: { value: AdminTab; label: string }[] = [
  { value: 'templates', label: '习惯模板' },
  { value: 'sounds', label: '专注背景音' },
  { value: 'updates', label: '应用更新' },
];

/** The tab named by `tab`; any other value opens the templates. */
export function adminTab(search: URLSearchParams): AdminTab {
  const tab = search.get('tab');
  return TABS.find((t) => t.value === tab)?.value ?? 'templates';
}

const contentArea = () => document.getElementById(CONTENT_AREA_ID);

/** Remembers the content area's scroll offset per tab and restores it when the tab changes. */
function useScrollPerTab(tab: AdminTab) {
  const offsets = useRef<Record<AdminTab, number>>({ templates: 0, sounds: 0, updates: 0 });
  const current = useRef(tab);
  current.current = tab;

  useEffect(() => {
    const area = contentArea();
    if (!area) return;
    const record = () => {
      offsets.current[current.current] = area.scrollTop;
    };
    area.addEventListener('scroll', record, { passive: true });
    return () => area.removeEventListener('scroll', record);
  }, []);

  const shown = useRef(tab);
  useLayoutEffect(() => {
    if (shown.current === tab) return;
    shown.current = tab;
    contentArea()?.scrollTo?.({ top: offsets.current[tab] });
  }, [tab]);
}

/** The administrators' console: habit templates, ambient sounds and published versions. */
export default function AdminPage() {
  const [search, setSearch] = useSearchParams();
  const tab = adminTab(search);
  useScrollPerTab(tab);

  const choose = (next: AdminTab) => {
    if (next === tab) return;
    const params = new URLSearchParams(search);
    params.set('tab', next);
    setSearch(params);
  };

  return (
    <div className="adm-page">
      <div className="seg" role="tablist" aria-label="管理后台">
        {TABS.map((t) => (
          <button
            key={t.value}
            type="button"
            role="tab"
            aria-selected={t.value === tab}
            className={t.value === tab ? 'active' : undefined}
            onClick={() => choose(t.value)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div hidden={tab !== 'templates'}>
        <TemplatesAdmin />
      </div>
      <div hidden={tab !== 'sounds'}>
        <SoundsAdmin />
      </div>
      <div hidden={tab !== 'updates'}>
        <AppUpdatesAdmin />
      </div>
    </div>
  );
}
