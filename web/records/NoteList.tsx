import { useState } from 'react';
import { useSearchParams } from 'react-router-dom';
import { type Note, noteApi, type RecordId } from '../core/api';
import { AsyncState, ConfirmModal, toastError, toastSuccess, SwipeProvider, SwipeRow, type SwipeAction } from '../core/ui';
import { relativeDayLabel, truncate } from '../core/utils';
import { NoteDetail, NoteEditor, editTarget, noteView, type NoteEditTarget } from '../today/kit';
import { rowKeys, TabHeader } from './RecordTab';
import { useListLoad } from './useRecordTab';
import { NOTE_TITLE_PREVIEW_LEN, noteDays, notesByDay } from './wishes';

interface NotesWindow {
  days: number;
  answer: { today: string; total_count: number; items: Note[] };
}

/** The notes of the last `note_days` days by day, with their detail, the note editor and deletion. */
export function NoteList() {
  const [params] = useSearchParams();
  const days = noteDays(params);
  const list = useListLoad<NotesWindow>(
    async () => {
      const answer = await noteApi.recent<Note>(days);
      return { days, answer: { today: answer.today ?? '', total_count: answer.total_count, items: answer.items ?? [] } };
    },
    days,
  );
  const [detail, setDetail] = useState<Note | null>(null);
  const [editing, setEditing] = useState<NoteEditTarget | null>(null);
  const [pending, setPending] = useState<Note | null>(null);
  const [deletingId, setDeletingId] = useState<RecordId | ''>('');

  const closeEditor = () => {
    setEditing(null);
    list.reload();
  };

  const confirmDelete = async () => {
    if (!pending || deletingId !== '') return;
    setDeletingId(pending.id);
    try {
      await noteApi.remove(pending.id);
      toastSuccess('已删除');
      setPending(null);
      list.reload();
    } catch (failure) {
      toastError(failure);
    } finally {
      setDeletingId('');
    }
  };

  const loaded = list.data;
  const hint = loaded ? `共 ${loaded.answer.total_count} 条 · 近 ${loaded.days} 天 ${loaded.answer.items.length} 条` : null;

  const body = () => {
    if (!loaded && list.loading) return <div className="empty">加载中…</div>;
    if (!loaded) return <AsyncState loading={false} error={list.error ?? ''} onRetry={list.retry} />;
    if (loaded.answer.items.length === 0) return <div className="empty">{`近 ${loaded.days} 天没有笔记`}</div>;
    return (
      <SwipeProvider>
        {notesByDay(loaded.answer.items).map((group) => (
          <div key={group.day} className="day-group">
            <div className="day-head">
              <span>{relativeDayLabel(group.day, loaded.answer.today)}</span>
              <span className="day-count">{`${group.notes.length} 条`}</span>
            </div>
            {group.notes.map((note) => (
              <NoteRow
                key={note.id}
                note={note}
                deleting={deletingId === note.id}
                onOpen={() => setDetail(note)}
                onEdit={() => setEditing(editTarget(note))}
                onDelete={() => setPending(note)}
              />
            ))}
          </div>
        ))}
      </SwipeProvider>
    );
  };

  return (
    <>
      <TabHeader hint={hint} addLabel="写笔记" onAdd={() => setEditing({ kind: 'new' })} />
      {body()}
      <NoteDetail note={detail} onClose={() => setDetail(null)} />
      <NoteEditor target={editing} today={loaded?.answer.today ?? ''} onClose={closeEditor} onSaved={closeEditor} />
      <ConfirmModal
        open={pending !== null}
        title="删除这条笔记？"
        content={`${pending?.title ? `「${truncate(pending.title, NOTE_TITLE_PREVIEW_LEN)}」` : ''}删除后不再显示在时间线。`}
        confirmText="删除"
        danger
        busy={deletingId !== ''}
        onConfirm={() => void confirmDelete()}
        onClose={() => setPending(null)}
      />
    </>
  );
}

interface NoteRowProps {
  note: Note;
  deleting: boolean;
  onOpen: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

function NoteRow({ note, deleting, onOpen, onEdit, onDelete }: NoteRowProps) {
  const view = noteView(note, false);
  const actions: SwipeAction[] = [
    { key: 'edit', label: '编辑', tone: 'act', disabled: deleting, onClick: onEdit },
    { key: 'delete', label: deleting ? '删除中' : '删除', tone: 'del', disabled: deleting, onClick: onDelete },
  ];
  return (
    <SwipeRow id={note.id} className="note-row" activate={onOpen} actions={actions} onKeyDown={rowKeys(onOpen)}>
      <div className="note-item clickable">
        <div className="muted note-time">
          {view.timeText}
          <div className="note-words">{view.wordText}</div>
        </div>
        <div className="note-main">
          <div className="note-title">{view.titleText}</div>
          {(view.isAi || view.mood) && (
            <div className="note-meta">
              {view.isAi && <span className="pill ai">✦ AI</span>}
              {view.mood && <span>{`${view.mood.emoji} ${view.mood.label}`}</span>}
            </div>
          )}
        </div>
      </div>
    </SwipeRow>
  );
}
