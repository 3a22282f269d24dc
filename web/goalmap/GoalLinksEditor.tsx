import { useEffect, useRef, useState } from 'react';
import { type Countdown, countdownApi, goalApi, type Habit, habitApi, type Note, noteApi } from '../core/api';
import { toastError, useFocusTrap, useLoadSequence } from '../core/ui';
import { useOverlayClose } from '../core/ui/overlay';
import { idText, linkKindLabel, type Goal, type GoalLink } from './goals';
import {
  addableKinds,
  countdownCandidate,
  habitCandidate,
  linkRole,
  noteCandidate,
  offeredCandidates,
  type CandidateKind,
  type LinkCandidate,
} from './goalForm';

const NOTE_DAYS = 30;

async function loadCandidates(kind: CandidateKind): Promise<LinkCandidate[]> {
  if (kind === 'habit') return (await habitApi.list<Habit>()).map(habitCandidate);
  if (kind === 'countdown') return (await countdownApi.list<Countdown>()).items.map(countdownCandidate);
  return (await noteApi.recent<Note>(NOTE_DAYS)).items.map(noteCandidate);
}

interface Picker {
  kind: CandidateKind;
  loading: boolean;
  candidates: LinkCandidate[];
}

/** The goal's links, changed on the service at once: remove one, or add a habit, countdown or note. */
export function GoalLinksEditor({ goal }: { goal: Goal }) {
  const goalId = idText(goal.id);
  const [links, setLinks] = useState<GoalLink[]>([]);
  const [loading, setLoading] = useState(true);
  const [picker, setPicker] = useState<Picker | null>(null);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const beginPickerLoad = useLoadSequence();
  const cumulative = goal.goal_type === 'cumulative';

  useEffect(() => {
    let current = true;
    setLoading(true);
    setLinks([]);
    goalApi.detail<Goal>(goalId).then(
      (answer) => current && setLinks(answer.links ?? []),
      (error) => current && toastError(error),
    ).finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [goalId]);

  /** One change at a time: later clicks are ignored while one runs. */
  const change = async (work: () => Promise<void>) => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    try {
      await work();
    } catch (error) {
      toastError(error);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  const unlink = (link: GoalLink) =>
    change(async () => {
      await goalApi.removeLink(goalId, link.id);
      setLinks((list) => list.filter((item) => item.id !== link.id));
    });

  const add = (candidate: LinkCandidate) =>
    change(async () => {
      const created = await goalApi.addLink<GoalLink>(goalId, {
        entity_kind: candidate.kind,
        entity_id: candidate.id,
        role: linkRole(candidate.kind, goal),
      });
      setLinks((list) => [...list, created]);
    });

  const openPicker = (kind: CandidateKind) => {
    if (busyRef.current) return;
    const current = beginPickerLoad();
    setPicker({ kind, loading: true, candidates: [] });
    loadCandidates(kind).then(
      (candidates) => current() && setPicker({ kind, loading: false, candidates }),
      (error) => {
        if (!current()) return;
        toastError(error);
        setPicker(null);
      },
    );
  };
  const closePicker = () => {
    // A load begun now leaves the open picker's answer unread.
    beginPickerLoad();
    setPicker(null);
  };

  return (
    <div className="goal-links">
      {loading ? (
        <div className="goal-links__loading muted">加载中…</div>
      ) : links.length === 0 ? (
        <div className="goal-links__empty muted">还没有关联事项</div>
      ) : (
        <ul className="goal-links__list">
          {links.map((link) => (
            <li key={idText(link.id)} className={link.missing ? 'goal-links__row goal-links__row--missing' : 'goal-links__row'}>
              <span className="goal-links__icon" aria-hidden="true">
                {link.icon || '·'}
              </span>
              <span className="goal-links__title">{link.missing || !link.title ? '事项已删除' : link.title}</span>
              <span className="goal-links__kind muted">{linkKindLabel(link.entity_kind)}</span>
              <button type="button" className="btn ghost sm" disabled={busy} onClick={() => void unlink(link)}>
                解除
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="chip-row goal-links__add">
        {addableKinds(goal).map((kind) => (
          <button key={kind} type="button" className="chip" disabled={busy} onClick={() => openPicker(kind)}>
            {`＋ 关联${linkKindLabel(kind)}`}
          </button>
        ))}
      </div>
      {cumulative && (
        <div className="goal-links__hint muted">{`只能关联单位「${goal.unit ?? ''}」相同的习惯 —— 它们的打卡会计入进度`}</div>
      )}
      {picker && (
        <CandidatePicker
          picker={picker}
          goal={goal}
          offered={offeredCandidates(picker.candidates, goal, links)}
          busy={busy}
          onChoose={(candidate) => void add(candidate)}
          onClose={closePicker}
        />
      )}
    </div>
  );
}

interface CandidatePickerProps {
  picker: Picker;
  goal: Goal;
  offered: LinkCandidate[];
  busy: boolean;
  onChoose: (candidate: LinkCandidate) => void;
  onClose: () => void;
}

function CandidatePicker({ picker, goal, offered, busy, onChoose, onClose }: CandidatePickerProps) {
  const unitBound = picker.kind === 'habit' && goal.goal_type === 'cumulative';
  const overlay = useOverlayClose(() => {
    if (!picker.loading) onClose();
  });
  const panel = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  // Escape closes the picker only; the focus goes back to the chip that opened it.
  useFocusTrap(true, panel, 'panel', onClose);

  // The candidate chosen leaves the list (and every candidate is disabled meanwhile), so the
  // focus would fall to the page: it goes to the candidate that took its place, else the one
  // before, else 关闭. Once the candidates arrive, the first of them takes the focus.
  const chosenAt = useRef<number | null>(null);
  useEffect(() => {
    if (picker.loading || busy) return;
    const at = chosenAt.current;
    if (at === null && document.activeElement !== panel.current) return;
    chosenAt.current = null;
    const items = list.current ? Array.from(list.current.querySelectorAll<HTMLButtonElement>('button')) : [];
    (items[Math.min(at ?? 0, items.length - 1)] ?? closeButton.current)?.focus();
  }, [picker.loading, busy, offered]);
  const choose = (candidate: LinkCandidate, index: number) => {
    chosenAt.current = index;
    onChoose(candidate);
  };
  const emptyText = unitBound ? `没有单位是「${goal.unit ?? ''}」的习惯可关联` : '没有可关联的候选（近期没有新的）';
  return (
    <div className="modal-overlay modal-overlay--center link-picker-overlay" {...overlay}>
      <div ref={panel} className="modal-panel link-picker" role="dialog" aria-modal="true" aria-label="选择关联事项" tabIndex={-1}>
        <div className="link-picker__head">
          <h3>{`选择${linkKindLabel(picker.kind)}${unitBound ? '（单位须一致）' : ''}`}</h3>
          <button ref={closeButton} type="button" className="btn ghost sm" onClick={onClose}>
            关闭
          </button>
        </div>
        {picker.loading ? (
          <div className="muted">加载中…</div>
        ) : offered.length === 0 ? (
          <div className="muted link-picker__empty">{emptyText}</div>
        ) : (
          <ul ref={list} className="link-picker__list">
            {offered.map((candidate, index) => (
              <li key={`${candidate.kind}:${candidate.id}`}>
                <button type="button" className="link-picker__item" disabled={busy} onClick={() => choose(candidate, index)}>
                  <span className="link-picker__icon" aria-hidden="true">
                    {candidate.icon}
                  </span>
                  <span className="link-picker__text">
                    <span className="link-picker__title">{candidate.title}</span>
                    {candidate.desc && <span className="link-picker__desc muted">{candidate.desc}</span>}
                  </span>
                  <span className="link-picker__act">关联</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
