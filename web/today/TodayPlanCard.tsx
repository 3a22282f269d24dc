import { useMemo } from 'react';
import { useThemePalette } from '../core/theme';
import { AddIconButton } from '../core/ui';
import { PlanRow } from './kit';
import type { Plan } from '../core/api';
import { DonutChart } from './DonutChart';
import { FlipCard, Fold, type CardMode } from './FlipCard';
import { percent } from './todayView';

interface TodayPlanCardProps {
  plans: Plan[];
  mode: CardMode;
  onModeChange: (mode: CardMode) => void;
  onPick: (plan: Plan) => void;
  onCreate: () => void;
}

const FLIP_TITLES = { ring: '切换到明细清单', list: '切换到进度环图' };

/** Today's plans as a completion ring or as a list of open plans over the folded done ones. */
export function TodayPlanCard({ plans, mode, onModeChange, onPick, onCreate }: TodayPlanCardProps) {
  const palette = useThemePalette();
  const open = plans.filter((plan) => !plan.done);
  const done = plans.filter((plan) => plan.done);
  const slices = useMemo(
    () => [
      { name: '已完成', value: done.length, color: palette.primary },
      { name: '未完成', value: open.length, color: palette.border },
    ],
    [done.length, open.length, palette],
  );
  const hint = mode === 'ring' ? `${done.length}/${plans.length} 项完成` : `待办 ${open.length} 项`;
  const row = (plan: Plan) => <PlanRow key={plan.id} plan={plan} onActivate={onPick} rowClick />;

  let body;
  if (plans.length === 0) body = <div className="empty">今天还没有计划，去小程序添加吧</div>;
  else if (mode === 'ring') {
    const rate = `${percent(done.length, plans.length)}%`;
    body = <DonutChart label="计划完成率" slices={slices} value={rate} caption="计划完成率" />;
  } else {
    body = (
      <>
        {open.length > 0 ? open.map(row) : <div className="empty">今天的计划都完成了</div>}
        {done.length > 0 && <Fold label={`已完成 ${done.length} 项`}>{done.map(row)}</Fold>}
      </>
    );
  }

  return (
    <FlipCard
      title="今日计划"
      hint={hint}
      mode={mode}
      onModeChange={onModeChange}
      flipTitles={FLIP_TITLES}
      actions={<AddIconButton label="新建计划" onClick={onCreate} />}
      scrolls={plans.length > 0}
    >
      {body}
    </FlipCard>
  );
}
