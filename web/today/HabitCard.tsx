import { useMemo } from 'react';
import { useThemePalette } from '../core/theme';
import { SUMMARY_PREVIEW_LEN, truncate } from '../core/utils';
import type { TodayHabitItem, TodayView } from '../core/api';
import { moodByValue } from './dayRecordRules';
import { DonutChart } from './DonutChart';
import { FlipCard, Fold, type CardMode } from './FlipCard';
import { habitRate, openItems, valueText } from './todayView';
import './kit.css';

function metaParts(item: TodayHabitItem): string[] {
  const parts: string[] = [];
  const streak = item.habit.streak?.current_streak ?? 0;
  if (streak > 0) parts.push(`连击 ${streak} 天`);
  if (item.unit) {
    const recorded = item.current_value !== null ? ` · 已记 ${valueText(item.current_value)}` : '';
    parts.push(`目标 ${item.target_count}${item.unit}${recorded}`);
  }
  return parts;
}

/** One habit of the day: its check mark, name, streak, target and today's mood and summary. */
export function HabitTodayRow({ item, onPick }: { item: TodayHabitItem; onPick: (item: TodayHabitItem) => void }) {
  const done = item.done_today;
  const meta = metaParts(item);
  const mood = moodByValue(item.mood);
  const checkClass = done ? 'habit-check habit-check--done' : item.required_today ? 'habit-check' : 'habit-check habit-check--optional';
  return (
    <button type="button" className="habit-row" onClick={() => onPick(item)}>
      <span className={checkClass} aria-hidden="true">
        {done ? '✓' : ''}
      </span>
      <span className="habit-row__icon" aria-hidden="true">
        {item.habit.icon}
      </span>
      <span className="habit-row__main">
        <span className={done ? 'habit-row__name habit-row__name--done' : 'habit-row__name'}>{item.habit.name}</span>
        {(meta.length > 0 || !item.required_today) && (
          <span className="habit-row__meta">
            {meta.map((part) => (
              <span key={part}>{part}</span>
            ))}
            {!item.required_today && <span className="pill gray">今天不要求</span>}
          </span>
        )}
        {(mood || item.note) && (
          <span className="habit-row__meta">
            {mood && <span>{`${mood.emoji} ${mood.label}`}</span>}
            {item.note && <span>{truncate(item.note, SUMMARY_PREVIEW_LEN)}</span>}
          </span>
        )}
      </span>
      <span className="habit-row__go">{done ? '查看 ▸' : '打卡 ▸'}</span>
    </button>
  );
}

interface HabitCardProps {
  view: TodayView;
  mode: CardMode;
  onModeChange: (mode: CardMode) => void;
  onPick: (item: TodayHabitItem) => void;
}

const FLIP_TITLES = { ring: '切换到待打卡明细', list: '切换到完成率环图' };

export function HabitCard({ view, mode, onModeChange, onPick }: HabitCardProps) {
  const palette = useThemePalette();
  const open = openItems(view.items);
  const done = view.items.filter((item) => item.done_today);
  const rate = habitRate(view);
  const slices = useMemo(
    () => [
      { name: '已完成', value: view.done_count, color: palette.primary },
      { name: '未完成', value: Math.max(0, view.required_count - view.done_count), color: palette.border },
    ],
    [view.done_count, view.required_count, palette],
  );
  const hint = mode === 'ring' ? `${view.done_count}/${view.required_count} 项达标` : `待打卡 ${open.length} 项`;
  const row = (item: TodayHabitItem) => <HabitTodayRow key={item.habit.id} item={item} onPick={onPick} />;

  return (
    <FlipCard
      title="今日习惯"
      hint={hint}
      mode={mode}
      onModeChange={onModeChange}
      flipTitles={FLIP_TITLES}
      scrolls={view.items.length > 0}
    >
      {mode === 'ring' ? (
        <DonutChart label="习惯完成率" slices={slices} value={`${rate}%`} caption="习惯完成率" />
      ) : view.items.length === 0 ? (
        <div className="empty">还没有习惯，去小程序添加吧</div>
      ) : (
        <>
          {open.length > 0 ? open.map(row) : <div className="empty">今天该打的卡都打完了</div>}
          {done.length > 0 && <Fold label={`已打卡 ${done.length} 项`}>{done.map(row)}</Fold>}
        </>
      )}
    </FlipCard>
  );
}
