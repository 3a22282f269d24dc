import type { ReactNode } from 'react';

interface PageHeaderProps {
  leading?: ReactNode;
  insight?: ReactNode;
  actions?: ReactNode;
  meta?: ReactNode;
  className?: string;
}

const given = (node: ReactNode) => node !== undefined && node !== null && node !== false;

export function PageHeader({ leading, insight, actions, meta, className }: PageHeaderProps) {
  if (![leading, insight, actions, meta].some(given)) return null;
  return (
    <header className={className ? `page-header ${className}` : 'page-header'}>
      <div className="page-header__row">
        {given(leading) && <div className="page-header__leading">{leading}</div>}
        {given(insight) && <p className="page-header__insight">{insight}</p>}
        {(given(actions) || given(meta)) && (
          <div className="page-header__end">
            {actions}
            {given(meta) && <span className="page-header__meta">{meta}</span>}
          </div>
        )}
      </div>
    </header>
  );
}
