import type { Note } from '../../core/api';
import { BottomSheet } from '../plans/BottomSheet';
import { noteView } from './noteView';

/** One note shown whole in a bottom panel. */
export function NoteDetail({ note, onClose }: { note: Note | null; onClose: () => void }) {
  if (!note) return null;
  const view = noteView(note, true);
  const fixedTitle = view.bodyText !== '';
  return (
    <BottomSheet label="笔记详情" className="note-detail" onClose={onClose}>
      <div className="note-detail__head">
        <span>{view.timeText}</span>
        <span className="muted">{view.wordText}</span>
        {view.isAi && <span className="pill">✦ AI</span>}
        {view.mood && <span>{`${view.mood.emoji} ${view.mood.label}`}</span>}
        <span className="modal-actions__gap" />
        <button type="button" className="note-detail__close" aria-label="关闭" onClick={onClose}>
          ✕
        </button>
      </div>
      <div className="note-detail__body">
        {fixedTitle && <div className="note-detail__title">{view.titleText}</div>}
        <div className="note-detail__text">{fixedTitle ? view.bodyText : view.titleText}</div>
      </div>
    </BottomSheet>
  );
}
