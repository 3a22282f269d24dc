import { type Countdown, countdownApi } from '../core/api';
import { dayMonthText } from '../core/utils';
import { CountdownFormModal } from './CountdownFormModal';
import { COUNTDOWN_ICONS, DEFAULT_REMIND_DAYS, daysLeftSuffix, remindLabel } from './countdowns';
import { DeleteConfirm, formProps, iconTint, RecordRow, TabBody, TabHeader } from './RecordTab';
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
      <CountdownFormModal {...formProps(tab)} today={tab.data?.today ?? ''} />
      <DeleteConfirm tab={tab} title="删除倒计时？" text={(countdown) => `删除倒计时「${countdown.title}」？删除后从列表移除。`} />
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
