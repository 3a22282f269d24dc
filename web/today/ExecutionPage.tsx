import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { AsyncState, Loading, NavIcon, SMALL_PHONE_QUERY, StatCard, toastError, useMediaQuery } from '../core/ui';
import { CheckInSheet, NoteDetail, NoteEditor, OVERDUE_TEXTS, PlanCompleteSheet, PlanFormModal, usePlanCompletion } from './kit';
import type { NoteEditTarget } from './kit';
import type { FocusSession, Note, TodayView } from '../core/api';
import type { FocusTarget } from './focus/focusSession';
import { focusSession } from './focus/focusSession';
import type { CardMode } from './FlipCard';
import { FocusTimerDialog } from './FocusTimerDialog';
import { FocusTodayCard } from './FocusTimeline';
import { HabitCard } from './HabitCard';
import { TodayNotesCard } from './TodayNotesCard';
import { TodayPlanCard } from './TodayPlanCard';
import { useCheckIn } from './useCheckIn';
import { useTodayData } from './useTodayData';
import { habitRate, isEmptyDay, mergeCheckIn, mergeCheckInUndo, mergePlan, planRate } from './todayView';
import './execution.css';

/** Where the overdue strip sends the user: the plans list, open plans only. */
export const OVERDUE_PLANS_PATH = '/profile?tab=plan&status=todo';

const NEW_NOTE: NoteEditTarget = { kind: 'new' };

const WELCOME_STEPS = ['微信打开「Kelvra」小程序', '添加第一个习惯 / 计划', '每天打卡，回来看连续天数'];

function WelcomeCard({ onWrite }: { onWrite: () => void }) {
  return (
    <section className="card today-welcome" role="status">
      <span className="today-welcome__icon">
        <NavIcon name="sprout" />
      </span>
      <h2 className="today-welcome__title">欢迎来到Kelvra Orvane</h2>
      <p className="muted">
        这里是执行总览 —— 每天的习惯打卡、计划与专注都会汇到这里。 现在，先去小程序添加你的第一个习惯或计划吧，明天这一屏就会开始生长。
      </p>
      <ol className="today-welcome__steps">
        {WELCOME_STEPS.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      <button type="button" className="btn primary" onClick={onWrite}>
        先写一条今日笔记
      </button>
    </section>
  );
}

function Counters({ view }: { view: TodayView }) {
  const narrow = useMediaQuery(SMALL_PHONE_QUERY);
  const habit = habitRate(view);
  const plan = planRate(view);
  if (narrow) {
    const figures = [
      ['习惯完成率', `${habit}%`],
      ['计划完成率', `${plan}%`],
      ['今日专注', `${view.focus_today_minutes} 分钟`],
      ['今日笔记', `${view.notes_today_count} 条`],
    ];
    return (
      <div className="card today-compact">
        {figures.map(([label, value]) => (
          <span key={label} className="today-compact__item">
            <span className="muted">{label}</span> <strong>{value}</strong>
          </span>
        ))}
      </div>
    );
  }
  return (
    <div className="grid cols-4">
      <StatCard label="习惯完成率" value={`${habit}%`} sub={`${view.done_count}/${view.required_count} 项`} variant="primary" />
      <StatCard label="计划完成率" value={`${plan}%`} sub={`${view.plans_done_count}/${view.plans_total_count} 项`} />
      <StatCard
        label="今日专注"
        value={view.focus_today_minutes}
        unit="分钟"
        sub={`${view.focus_today_count} 次 · 完成 ${view.focus_today_completed}`}
      />
      <StatCard label="今日笔记" value={view.notes_today_count} unit="条" sub={`见下方卡片 · ${view.notes.length} 条在列`} />
    </div>
  );
}

function OverdueStrip({ count }: { count: number }) {
  const navigate = useNavigate();
  if (count === 0) return null;
  return (
    <button type="button" className="today-overdue" onClick={() => navigate(OVERDUE_PLANS_PATH)}>
      <span>{OVERDUE_TEXTS.text(count)}</span>
      <span>{OVERDUE_TEXTS.go}</span>
    </button>
  );
}

/** The home page: one day of habits, plans, focus and notes. */
export default function ExecutionPage() {
  const { view, setView, error, sessions, loadToday, reloadToday, retry } = useTodayData();
  const [habitMode, setHabitMode] = useState<CardMode>('ring');
  const [planMode, setPlanMode] = useState<CardMode>('ring');
  const [focusTarget, setFocusTarget] = useState<FocusTarget | null>(null);
  const [planFormOpen, setPlanFormOpen] = useState(false);
  const [noteTarget, setNoteTarget] = useState<NoteEditTarget | null>(null);
  const [shownNote, setShownNote] = useState<Note | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<FocusSession['id']>>(new Set());

  const checkIn = useCheckIn({
    today: view?.today,
    // A check-in filed on another day than the one shown (the service's midnight has passed) is not merged: the new day is read.
    onCheckedIn: (habitId, answer) =>
      setView((current) => (current && answer.check_in.day && answer.check_in.day !== current.today ? current : mergeCheckIn(current, habitId, answer))),
    onUndone: (habitId, answer) => setView((current) => mergeCheckInUndo(current, habitId, answer)),
  });
  const completion = usePlanCompletion((plan) => setView((current) => mergePlan(current, plan)));

  // The day shows at once; periods that closed pages left behind are saved meanwhile, and the day is read again once one was.
  useEffect(() => {
    reloadToday();
    focusSession.recoverPending().then((saved) => {
      if (saved) reloadToday();
    }, toastError);
  }, [reloadToday]);

  const toggleSession = (id: FocusSession['id']) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const startFocus = () => {
    const item = checkIn.item;
    if (!item) return;
    checkIn.close();
    setFocusTarget({ kind: 'habit', id: item.habit.id, title: item.habit.name, icon: item.habit.icon });
  };
  const checkInAfterFocus = (target: FocusTarget) => {
    const item = view?.items.find((candidate) => candidate.habit.id === target.id);
    if (item) checkIn.pick(item);
  };
  const noteSaved = useCallback(() => {
    setNoteTarget(null);
    void loadToday();
  }, [loadToday]);

  if (error !== null) {
    return <AsyncState loading={false} error={error} onRetry={retry} />;
  }
  if (!view) return <Loading />;

  const noteEditor = <NoteEditor target={noteTarget} today={view.today} onClose={() => setNoteTarget(null)} onSaved={noteSaved} />;
  // The view's own count stands in until the day's sessions have come.
  if (isEmptyDay(view, Math.max(sessions.length, view.focus_today_count))) {
    return (
      <div className="grid-hero">
        <WelcomeCard onWrite={() => setNoteTarget(NEW_NOTE)} />
        {noteEditor}
      </div>
    );
  }

  const picked = completion.plan;
  return (
    <div className="grid-hero today-page">
      <Counters view={view} />
      <OverdueStrip count={view.overdue_plans.length} />
      <div className="grid cols-2">
        <HabitCard view={view} mode={habitMode} onModeChange={setHabitMode} onPick={checkIn.pick} />
        <TodayPlanCard
          plans={view.plans}
          mode={planMode}
          onModeChange={setPlanMode}
          onPick={completion.pick}
          onCreate={() => setPlanFormOpen(true)}
        />
      </div>
      <div className="grid cols-2">
        <FocusTodayCard sessions={sessions} expanded={expanded} onToggle={toggleSession} />
        <TodayNotesCard
          notes={view.notes}
          total={view.notes_today_count}
          onOpen={setShownNote}
          onWrite={() => setNoteTarget(NEW_NOTE)}
        />
      </div>

      <NoteDetail note={shownNote} onClose={() => setShownNote(null)} />
      {noteEditor}
      <PlanCompleteSheet
        open={picked !== null}
        plan={picked}
        busy={completion.busy}
        canStart={picked !== null && !picked.done && picked.plan_date <= view.today}
        onClose={completion.close}
        {...completion.handlers}
      />
      <PlanFormModal
        open={planFormOpen}
        original={null}
        today={view.today}
        onClose={() => setPlanFormOpen(false)}
        onCreated={() => {
          setPlanFormOpen(false);
          void loadToday();
        }}
        onUpdated={() => setPlanFormOpen(false)}
      />
      <CheckInSheet {...checkIn.sheet} focusable onFocus={startFocus} />
      <FocusTimerDialog
        open={focusTarget !== null}
        target={focusTarget}
        today={view.today}
        sessions={sessions}
        onClose={() => setFocusTarget(null)}
        onCheckIn={checkInAfterFocus}
        onSaved={reloadToday}
      />
    </div>
  );
}
