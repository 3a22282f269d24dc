import type { ReactNode } from 'react';
import { InfoHint } from '../core/ui';

interface StatItemProps {
  label: string;
  value: ReactNode;
  unit?: string;
  /** Explanation behind an "!" next to the label. */
  sub?: string;
}

/** One figure of a statistic row: label line (with its hint) over value and unit. */
export function StatItem({ label, value, unit, sub }: StatItemProps) {
  return (
    <div className="anl-stat">
      <span className="anl-stat__label">
        {label}
        {sub && <InfoHint text={sub} label={label} />}
      </span>
      <span className="anl-stat__value">
        {value}
        {unit && (
          <>
            {' '}
            <small>{unit}</small>
          </>
        )}
      </span>
    </div>
  );
}
