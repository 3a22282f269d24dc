import type { ReactNode } from 'react';

/* The console's tables: the frame and head, the rows' status badge and actions. */

export interface AdminColumn {
  /** The head cell's text (empty for none). */
  label: string;
  className?: string;
}

interface AdminTableProps<T> {
  columns: readonly AdminColumn[];
  items: readonly T[];
  loading: boolean;
  error: string | null;
  onRetry: () => void;
  /** What the body says when there is no row. */
  emptyText: string;
  row: (item: T) => ReactNode;
}

/** A table whose body, in place of rows, shows the load error with "重试", "加载中…" or the empty text. */
export function AdminTable<T>({ columns, items, loading, error, onRetry, emptyText, row }: AdminTableProps<T>) {
  const body = () => {
    if (error !== null) return <TableMessage columns={columns.length} error={error} onRetry={onRetry} />;
    if (loading) return <TableMessage columns={columns.length}>加载中…</TableMessage>;
    if (items.length === 0) return <TableMessage columns={columns.length}>{emptyText}</TableMessage>;
    return items.map(row);
  };
  return (
    <div className="adm-table-wrap">
      <table className="adm-table">
        <thead>
          <tr>
            {columns.map(({ label, className }, index) => (
              <th key={index} className={className}>
                {label}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>{body()}</tbody>
      </table>
    </div>
  );
}

/** A table row standing in for the rows: the load error with "重试", or a message. */
function TableMessage({ columns, error, onRetry, children }: {
  columns: number;
  error?: string | null;
  onRetry?: () => void;
  children?: ReactNode;
}) {
  return (
    <tr className="adm-message">
      <td colSpan={columns}>
        {error ?? children}
        {error && onRetry && (
          <>
            {' '}
            <button type="button" className="btn sm" onClick={onRetry}>
              重试
            </button>
          </>
        )}
      </td>
    </tr>
  );
}

/** A row's status: a green badge when on, a grey one when off. */
export function StatusCell({ on, text }: { on: boolean; text: string }) {
  return (
    <td className="adm-cell-status">
      <span className={on ? 'adm-badge on' : 'adm-badge off'}>{text}</span>
    </td>
  );
}

/** A row action besides "编辑" and "删除". */
export interface RowAction {
  label: string;
  onClick: () => void;
}

/** A row's actions: "编辑", the row's own actions and "删除"; all but "编辑" are disabled while a change runs. */
export function RowActions({ busy, onEdit, actions, onDelete }: {
  busy: boolean;
  onEdit: () => void;
  actions: readonly RowAction[];
  onDelete: () => void;
}) {
  return (
    <td className="adm-cell-actions">
      <div className="adm-actions">
        <button type="button" className="btn sm" onClick={onEdit}>
          编辑
        </button>
        {actions.map(({ label, onClick }) => (
          <button key={label} type="button" className="btn sm ghost" disabled={busy} onClick={onClick}>
            {label}
          </button>
        ))}
        <button type="button" className="btn sm adm-danger-ghost" disabled={busy} onClick={onDelete}>
          删除
        </button>
      </div>
    </td>
  );
}
