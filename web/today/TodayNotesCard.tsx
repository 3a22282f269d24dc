import { Link } from 'react-router-dom';
import { AddIconButton } from '../core/ui';
import { noteView } from './kit';
import type { Note } from '../core/api';
import { TODAY_NOTES_SHOWN } from './dayRecordRules';

/** Where the notes card sends the reader for all of today's notes. */
export const NOTES_TAB_PATH = '/profile?tab=note';

interface TodayNotesCardProps {
  notes: Note[];
  /** All notes of today, also those the view leaves out. */
  total: number;
  onOpen: (note: Note) => void;
  onWrite: () => void;
}

function NoteLine({ note, onOpen }: { note: Note; onOpen: (note: Note) => void }) {
  const view = noteView(note, false);
  return (
    <button type="button" className="today-note" onClick={() => onOpen(note)}>
      <span className="today-note__time">
        <span>{view.timeText}</span>
        <span className="muted">{view.wordText}</span>
      </span>
      <span className="today-note__main">
        <span className="today-note__title">{view.titleText}</span>
        {(view.isAi || view.mood) && (
          <span className="today-note__meta">
            {view.isAi && <span className="pill">✦ AI</span>}
            {view.mood && <span>{`${view.mood.emoji} ${view.mood.label}`}</span>}
          </span>
        )}
      </span>
    </button>
  );
}

/** Today's latest notes, a way to all of them, and a button to write one. */
export function TodayNotesCard({ notes, total, onOpen, onWrite }: TodayNotesCardProps) {
  return (
    <section className="card" aria-label="今日笔记">
      <div className="card-title">
        <span>今日笔记</span>
        {total > notes.length && <span className="hint">{`今日共 ${total} 条 · 仅显示最近 ${TODAY_NOTES_SHOWN} 条`}</span>}
        <span className="flip-card__gap" />
        <AddIconButton label="写笔记" onClick={onWrite} />
      </div>
      {total > notes.length && (
        <Link className="today-link" to={NOTES_TAB_PATH}>
          去往「我的 · 笔记」查看全部 →
        </Link>
      )}
      {notes.length === 0 ? (
        <div className="empty">今天还没有笔记</div>
      ) : (
        <div className="today-notes">
          {notes.map((note) => (
            <NoteLine key={note.id} note={note} onOpen={onOpen} />
          ))}
        </div>
      )}
    </section>
  );
}
