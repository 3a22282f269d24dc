import type { ReactNode } from 'react';
import { LOAD_FAILED_TEXT } from './loadError';
import { Loading } from './Loading';

interface AsyncStateProps {
  loading: boolean;
  error: string | null;
  onRetry?: () => void;
  empty?: boolean;
  emptyText?: string;
  children?: ReactNode;
}

/** One of four faces, in order: loading, error (with retry), empty, the content. */
export function AsyncState({ loading, error, onRetry, empty = false, emptyText = '暂无数据', children }: AsyncStateProps) {
  if (loading) return <Loading />;
  if (error !== null) {
    return (
      <div className="async-state async-state--error">
        <span>{error.trim() ? error : LOAD_FAILED_TEXT}</span>
        {onRetry && (
          <button type="button" className="btn ghost async-state__retry" onClick={onRetry}>
            重试
          </button>
        )}
      </div>
    );
  }
  if (empty) return <div className="async-state async-state--empty">{emptyText}</div>;
  return <>{children}</>;
}
