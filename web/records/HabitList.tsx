import { useCallback, useEffect, useState } from 'react';
import { type Habit, habitApi, todayApi, type TodayHabitItem, type TodayView } from '../core/api';
import { useLoadSequence, useServiceDay, SwipeRow, type SwipeAction } from '../core/ui';
import { SUMMARY_PREVIEW_LEN, laterDay, scheduleText, truncate } from '../core/utils';
import { CheckInSheet, useCheckIn } from '../today/kit';
import { moodByValue } from '../today/dayRecordRules';
import { HabitFormModal } from './HabitFormModal';
import { amountText, withCheckIn, withoutCheckIn, type TodayItems } from './habits';
import { DeleteConfirm, formProps, iconTint, TabBody, TabHeader } from './RecordTab';
import { useRecordTab } from './useRecordTab';

/** Every habit, paused ones included, with today's state, check-ins, the habit form and archiving. */
export function HabitList() {
  const tab = useRecordTab<Habit[], Habit>({
    list: () => habitApi.list<Habit>(true),
    remove: habitApi.remove,
    removedText: '已归档',
  });
  const [today, setToday] = useState<TodayItems>(new Map());
  /** The service's day of the newest read of today's state, and the service's day as it goes on. */
  const [readDay, setReadDay] = useState('');
  const currentDay = useServiceDay();
  const serviceDay = laterDay(readDay, currentDay);
  const checkIn = useCheckIn({
    today: serviceDay,
    onCheckedIn: (habitId, answer) => setToday((items) => withCheckIn(items, habitId, answer)),
    onUndone: (habitId) => setToday((items) => withoutCheckIn(items, habitId)),
  });

  // Today's state is read when the tab opens, again after each saved form, so a
  // changed target and a new habit's row show as the service now answers them,
  // and again when the service's day moves on; in between only check-ins and
  // undos change it. Only the newest read is applied.
  const beginRead = useLoadSequence();
  const readToday = useCallback(() => {
    const current = beginRead();
    todayApi.view<Pick<TodayView, 'today' | 'items'>>().then(
      (view) => {
        if (!current()) return;
        setToday(new Map((view.items ?? []).map((item) => [item.habit.id, item])));
        setReadDay(view.today ?? '');
      },
      () => {},
    );
  }, [beginRead]);
  useEffect(() => readToday(), [readToday]);
  useEffect(() => {
    if (readDay && currentDay > readDay) readToday();
  }, [readToday, readDay, currentDay]);
  const form = formProps(tab);
  const onFormSaved = () => {
    form.onSaved();
    readToday();
  };
  const onPartlySaved = () => {
    tab.reload();
    readToday();
  };
  const openForm = tab.openForm;

  const habits = tab.data;
  const paused = habits?.filter((habit) => !habit.active).length ?? 0;
  const hint = habits ? `共 ${habits.length} 个${paused > 0 ? ` · ${paused} 个暂停中` : ''}` : null;

  return (
    <>
      <TabHeader hint={hint} addLabel="新建习惯" onAdd={() => openForm(null)} />
      <TabBody
        list={tab}
        emptyText="还没有习惯，点右上角「＋」添加一个"
        rows={
          habits?.map((habit) => (
            <HabitRow
              key={habit.id}
              habit={habit}
              item={today.get(habit.id)}
              onCheck={checkIn.pick}
              onEdit={() => openForm(habit)}
              onArchive={() => tab.askDelete(habit)}
            />
          )) ?? null
        }
      />
      <HabitFormModal {...form} onSaved={onFormSaved} onPartlySaved={onPartlySaved} />
      <DeleteConfirm tab={tab} title="归档习惯？" text={(habit) => `归档「${habit.name}」？打卡历史会保留，归档后从列表移除。`} confirmText="归档" />
      <CheckInSheet {...checkIn.sheet} />
    </>
  );
}

interface HabitRowProps {
  habit: Habit;
  item: TodayHabitItem | undefined;
  onCheck: (item: TodayHabitItem) => void;
  onEdit: () => void;
  onArchive: () => void;
}

function HabitRow({ habit, item, onCheck, onEdit, onArchive }: HabitRowProps) {
  const actions: SwipeAction[] = [
    { key: 'edit', label: '编辑', tone: 'act', onClick: onEdit },
    { key: 'archive', label: '归档', tone: 'del', onClick: onArchive },
  ];
  const done = item?.done_today ?? false;
  const streak = habit.streak?.current_streak ?? 0;
  const mood = moodByValue(item?.mood);
  return (
    <SwipeRow id={habit.id} className="plan-line habit-line" clickable={false} activate={() => {}} actions={actions}>
      {item && (
        <button
          type="button"
          className={done ? 'check done' : item.required_today ? 'check' : 'check off'}
          aria-label={done ? `查看「${habit.name}」的打卡记录` : `打卡「${habit.name}」`}
          aria-pressed={done}
          onClick={(event) => {
            event.stopPropagation();
            onCheck(item);
          }}
        >
          {done ? '✓' : ''}
        </button>
      )}
      <span className="ent-icon" style={iconTint(habit.color)}>
        {habit.icon || '🌱'}
      </span>
      <span className="ent-main">
        <span className={done ? 'ent-title done' : 'ent-title'}>{habit.name}</span>
        <span className="ent-sub">
          <span>
            {scheduleText(habit.schedule)}
            {streak > 0 && ` · 连击 ${streak} 天`}
          </span>
          {item && item.unit !== null && (
            <span>
              {`目标 ${item.target_count}${item.unit}`}
              {item.current_value !== null && !done && ` · 已记 ${amountText(item.current_value)}`}
            </span>
          )}
          {item && !item.required_today && <span className="pill gray">今天不要求</span>}
        </span>
        {item && (mood || item.note) && (
          <span className="ent-sub habit-line__done">
            {mood && <span className="habit-line__mood">{`${mood.emoji} ${mood.label}`}</span>}
            {item.note && <span className="habit-line__summary">{truncate(item.note, SUMMARY_PREVIEW_LEN)}</span>}
          </span>
        )}
      </span>
      {!habit.active && <span className="pill gray">暂停中</span>}
    </SwipeRow>
  );
}
