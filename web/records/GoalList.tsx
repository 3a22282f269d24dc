import { goalApi } from '../core/api';
import { GoalFormModal } from '../goalmap/GoalFormModal';
import { goalStatusLabel, goalTypeMeta, progressPercent, type Goal } from '../goalmap/goals';
import { DeleteConfirm, formProps, iconTint, RecordRow, TabBody, TabHeader } from './RecordTab';
import { useRecordTab } from './useRecordTab';

const ACHIEVED_BAR = '#3E7C6B';

/** The delete confirmation's text; sub-goals are kept and become roots. */
export const goalDeleteText = (goal: Goal) =>
  `删除目标「${goal.title}」？关联事项与指标记录会一并清除。${goal.child_count > 0 ? '它的子目标不会被删除，会提升为根目标。' : ''}`;

export function GoalList() {
  const tab = useRecordTab<{ today: string; items: Goal[]; total: number }, Goal>({
    list: async () => {
      const answer = await goalApi.list<Goal>();
      return { today: answer.today ?? '', items: answer.items ?? [], total: answer.total_count };
    },
    remove: goalApi.remove,
    removedText: '目标已删除',
  });
  const goals = tab.data?.items ?? null;

  return (
    <>
      <TabHeader hint={tab.data ? `共 ${tab.data.total} 个` : null} addLabel="新建目标" onAdd={() => tab.openForm(null)} />
      <TabBody
        list={tab}
        emptyText="还没有目标 —— 定个日子，或让习惯打卡替你累计"
        rows={
          goals?.map((goal) => (
            <RecordRow key={goal.id} id={goal.id} onEdit={() => tab.openForm(goal)} onDelete={() => tab.askDelete(goal)}>
              <GoalContent goal={goal} />
            </RecordRow>
          )) ?? null
        }
      />
      <GoalFormModal {...formProps(tab)} today={tab.data?.today ?? ''} allGoals={goals ?? []} />
      <DeleteConfirm tab={tab} title="删除目标？" text={goalDeleteText} />
    </>
  );
}

function GoalContent({ goal }: { goal: Goal }) {
  const meta = goalTypeMeta(goal.goal_type);
  const sub = [meta.label, goal.progress?.display, goal.note].filter(Boolean).join(' · ');
  const achieved = goal.progress?.achieved === true;
  return (
    <>
      <span className="ent-icon" style={iconTint(goal.color)}>
        {meta.icon}
      </span>
      <span className="ent-main">
        <span className="ent-title">{goal.title}</span>
        {sub && <span className="ent-sub">{sub}</span>}
        {goal.goal_type === 'rollup' && (
          <span className="muted goal-rollup">{`子目标 ${goal.children_achieved}/${goal.child_count} 个已达成`}</span>
        )}
        <span className="ent-bar">
          <span
            style={{
              width: `${progressPercent(goal.progress?.ratio)}%`,
              ...(achieved ? { background: ACHIEVED_BAR } : {}),
            }}
          />
        </span>
      </span>
      {goal.status !== 'active' && <span className="pill gray">{goalStatusLabel(goal.status) || goal.status}</span>}
    </>
  );
}
