import type { KeyboardEvent, ReactNode } from 'react';
import type { RecordId } from '../core/api';
import { AsyncState, ConfirmModal, AddIconButton, SwipeProvider, SwipeRow, type SwipeAction } from '../core/ui';
import type { ListState, RecordTabState } from './useRecordTab';
import './records.css';

/** The title row: the count while loaded, then the add button. */
export function TabHeader({ hint, addLabel, onAdd }: { hint: string | null; addLabel: string; onAdd: () => void }) {
  return (
    <div className="card-title">
      {hint !== null && <span className="hint">{hint}</span>}
      <span className="tab-spacer" />
      <AddIconButton label={addLabel} onClick={onAdd} />
    </div>
  );
}

interface TabBodyProps {
  list: ListState<unknown>;
  /** The rows of the loaded list, null before the first answer. */
  rows: ReactNode[] | null;
  emptyText: string;
}

/** Loading line, empty line, the rows, or the error block of a failed first load. */
export function TabBody({ list, rows, emptyText }: TabBodyProps) {
  if (rows === null && list.loading) return <div className="empty">加载中…</div>;
  if (rows === null) return <AsyncState loading={false} error={list.error ?? ''} onRetry={list.retry} />;
  if (rows.length === 0) return <div className="empty">{emptyText}</div>;
  return <SwipeProvider>{rows}</SwipeProvider>;
}

/** Enter or Space on the row itself (not a button inside it) runs `activate`. */
export const rowKeys = (activate: () => void) => (event: KeyboardEvent<HTMLElement>) => {
  if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
  event.preventDefault();
  activate();
};

interface RecordRowProps {
  id: RecordId;
  onEdit: () => void;
  onDelete: () => void;
  deleteLabel?: string;
  children: ReactNode;
}

/** A clickable record row: a click or Enter/Space edits it; 编辑 and 删除 as buttons and swipe actions. */
export function RecordRow({ id, onEdit, onDelete, deleteLabel = '删除', children }: RecordRowProps) {
  const actions: SwipeAction[] = [
    { key: 'edit', label: '编辑', tone: 'act', onClick: onEdit },
    { key: 'delete', label: deleteLabel, tone: 'del', onClick: onDelete },
  ];
  return (
    <SwipeRow id={id} className="ent-item clickable" activate={onEdit} actions={actions} onKeyDown={rowKeys(onEdit)}>
      {children}
    </SwipeRow>
  );
}

/** The tint behind a record's icon: its colour at alpha 0x1f, or none. */
export const iconTint = (color: string | null | undefined) => (color ? { background: `${color}1f` } : undefined);

/** The tab's delete confirmation for its pending record, in the danger style. */
export function DeleteConfirm<R>({
  tab,
  title,
  text,
  confirmText = '删除',
}: {
  tab: RecordTabState<unknown, R>;
  title: string;
  text: (record: R) => ReactNode;
  confirmText?: string;
}) {
  const pending = tab.pendingDeletion;
  return (
    <ConfirmModal
      open={pending !== null}
      title={title}
      content={pending !== null ? text(pending) : null}
      confirmText={confirmText}
      danger
      busy={tab.deleting}
      onConfirm={() => void tab.confirmDelete()}
      onClose={tab.cancelDelete}
    />
  );
}

/** The props of the tab's record form: open while editing, with the record or null for a new one. */
export const formProps = <R,>(tab: RecordTabState<unknown, R>) => ({
  open: tab.editing !== null,
  original: tab.editing?.record ?? null,
  onClose: tab.closeForm,
  onSaved: tab.saved,
});
