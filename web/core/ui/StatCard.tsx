import type { ReactNode } from 'react';

interface StatCardProps {
  label: ReactNode;
  value: ReactNode;
  unit?: ReactNode;
  sub?: ReactNode;
  variant?: 'primary';
}

const shown = (node: ReactNode) => node !== undefined && node !== null && node !== '' && node !== false;

export function StatCard({ label, value, unit, sub, variant }: StatCardProps) {
  return (
    <div className={variant === 'primary' ? 'card stat stat--primary' : 'card stat'}>
      <div className="stat__label">{label}</div>
      <div className="stat__value">
        {value}
        {shown(unit) && <span className="stat__unit"> {unit}</span>}
      </div>
      {shown(sub) && <div className="stat__sub">{sub}</div>}
    </div>
  );
}
