import { countdownApi } from '../core/api';
import { ConfirmModal } from '../core/ui';
import { dayMonthText } from '../core/utils';
import { CountdownFormModal } from './CountdownFormModal';
import { daysLeftSuffix, remindLabel, DEFAULT_REMIND_DAYS, COUNTDOWN_ICONS } from './countdowns';
import { RecordRow, TabBody, TabHeader, iconTint } from './RecordTab';
import type { Countdown } from './records';
import { useRecordTab } from './useRecordTab';

export function CountdownList() {
  const tab = useRecordTab<{ today: string; items: Countdown[] }, Countdown>({
    list: async () => {
      const answer = await countdownApi.list<Countdown>();
      return { today: answer.today ?? '', items: answer.items ?? [] };
    },
    remove: countdownApi.remove,
    removedText: '已删除',
  });
  const items = tab.data?.items ?? null;
  const pending = tab.pendingDeletion;

  return (
    <>
      <TabHeader hint={items ? `共 ${items.length} 个` : null} addLabel="新建倒计时" onAdd={() => tab.openForm(null)} />
      <TabBody
        list={tab}
        emptyText="还没有倒计时，点右上角「＋」记下重要的日子"
        rows={
          items?.map((countdown) => (
            <RecordRow
              key={countdown.id}
              id={countdown.id}
              onEdit={() => tab.openForm(countdown)}
              onDelete={() => tab.askDelete(countdown)}
            >
              <CountdownContent countdown={countdown} />
            </RecordRow>
          )) ?? null
        }
      />
      <CountdownFormModal
        open={tab.editing !== null}
        original={tab.editing?.record ?? null}
        today={tab.data?.today ?? ''}
        onClose={tab.closeForm}
        onSaved={tab.saved}
      />
      <ConfirmModal
        open={pending !== null}
        title="删除倒计时？"
        content={`删除倒计时「${pending?.title ?? ''}」？删除后从列表移除。`}
        confirmText="删除"
        danger
        busy={tab.deleting}
        onConfirm={() => void tab.confirmDelete()}
        onClose={tab.cancelDelete}
      />
    </>
  );
}

function CountdownContent({ countdown }: { countdown: Countdown }) {
  const left = countdown.days_left;
  return (
    <>
      <span className="ent-icon" style={iconTint(countdown.color)}>
        {countdown.icon || COUNTDOWN_ICONS[0]}
      </span>
      <span className="ent-main">
        <span className="ent-title">{countdown.title}</span>
        <span className="ent-sub">
          {countdown.repeat_yearly && <span className="pill gray">每年</span>}
          {countdown.lunar && <span className="pill gray">农历</span>}
          <span className="pill gray">{remindLabel(countdown.remind_days ?? DEFAULT_REMIND_DAYS)}</span>
          {countdown.note && <span>{countdown.note}</span>}
        </span>
      </span>
      <span className="ent-side">
        <span className={left < 0 ? 'ent-num muted' : 'ent-num'}>
          {Math.abs(left)}
          <small>{` ${daysLeftSuffix(left)}`}</small>
        </span>
        <span className="ent-date muted">{dayMonthText(countdown.next_date)}</span>
      </span>
    </>
  );
}
