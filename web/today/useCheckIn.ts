import { useCallback, useRef, useState } from 'react';
import { checkInApi, type CheckInBody, type CheckInResult, type CheckInUndoResult, type MoodValue, type RecordId, type Streak, type TodayHabitItem } from '../core/api';
import { toastError, toastSuccess } from '../core/ui';
import { todayLocal } from '../core/utils';
import { clearDraft } from './plans/drafts';
import { habitItemKey } from './notes/CheckInSheet';
import { checkInValue } from './todayView';

interface CheckInHost {
  /**
   * The service's day of the day view the items come from. Undo takes back the
   * check-in of the day its own answer named; for a check-in made before the
   * view was loaded, the view's day as it stood when the item was picked,
   * whatever the device's own day is by then. Without it, the device's day.
   */
  today?: string;
  /** Today's check-in as the service answered it. */
  onCheckedIn: (habitId: RecordId, answer: CheckInResult) => void;
  /** Today's check-in taken back. */
  onUndone: (habitId: RecordId, answer: CheckInUndoResult) => void;
}

/** The text shown after a check-in was saved. */
export const checkInToast = (answer: CheckInResult) =>
  answer.check_in.target_met ? `已打卡 · 第 ${answer.streak.current_streak} 天` : '已记录，还没达到目标量';

/**
 * The host side of the check-in sheet: the picked item, the busy flag, saving
 * today's check-in and taking it back. A failure keeps the sheet open.
 */
export function useCheckIn(host: CheckInHost) {
  const [item, setItemState] = useState<TodayHabitItem | null>(null);
  const [busy, setBusyState] = useState(false);
  const itemRef = useRef<TodayHabitItem | null>(null);
  const pickedDay = useRef('');
  /** The day of each check-in this host saved, by habit: the service files it under its own day. */
  const checkedInDays = useRef(new Map<RecordId, string>());
  const busyRef = useRef(false);
  const hostRef = useRef(host);
  hostRef.current = host;

  const setItem = (next: TodayHabitItem | null) => {
    itemRef.current = next;
    setItemState(next);
  };
  const setBusy = (value: boolean) => {
    busyRef.current = value;
    setBusyState(value);
  };

  /** Runs one request for the picked item; ignored while busy or with no item. */
  const run = async (request: (picked: TodayHabitItem) => Promise<void>) => {
    const picked = itemRef.current;
    if (busyRef.current || !picked) return;
    setBusy(true);
    try {
      await request(picked);
      clearDraft(habitItemKey(picked));
      setItem(null);
    } catch (failure) {
      toastError(failure);
    } finally {
      setBusy(false);
    }
  };

  const submit = ({ mood, note }: { mood: number; note: string | null }) =>
    run(async (picked) => {
      const body: CheckInBody = { value: checkInValue(picked), mood: mood as MoodValue, note };
      const answer = await checkInApi.create<CheckInResult>(picked.habit.id, body);
      if (answer.check_in.day) checkedInDays.current.set(picked.habit.id, answer.check_in.day);
      hostRef.current.onCheckedIn(picked.habit.id, answer);
      toastSuccess(checkInToast(answer));
    });

  const undo = () =>
    run(async (picked) => {
      const day = checkedInDays.current.get(picked.habit.id) ?? pickedDay.current;
      const answer = await checkInApi.cancel<Streak>(picked.habit.id, day);
      checkedInDays.current.delete(picked.habit.id);
      hostRef.current.onUndone(picked.habit.id, answer);
      toastSuccess('已取消今天的打卡');
    });

  const pick = useCallback((next: TodayHabitItem) => {
    pickedDay.current = hostRef.current.today || todayLocal();
    setItem(next);
  }, []);
  const close = useCallback(() => {
    if (!busyRef.current) setItem(null);
  }, []);

  /** The check-in sheet's wiring to this host. */
  const sheet = {
    open: item !== null,
    item,
    busy,
    onClose: close,
    onSubmit: (values: { mood: number; note: string | null }) => void submit(values),
    onUndo: () => void undo(),
  };

  return { item, pick, close, sheet };
}
