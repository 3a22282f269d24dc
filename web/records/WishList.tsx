import { type Wish, wishApi } from '../core/api';
import { DeleteConfirm, formProps, RecordRow, TabBody, TabHeader } from './RecordTab';
import { useRecordTab } from './useRecordTab';
import { WishFormModal } from './WishFormModal';
import { wishStatusText } from './wishes';

export function WishList() {
  const tab = useRecordTab<Wish[], Wish>({
    list: async () => (await wishApi.list<Wish>()).items ?? [],
    remove: wishApi.remove,
    removedText: '愿望已删除',
  });
  const wishes = tab.data;

  return (
    <>
      <TabHeader hint={wishes ? `共 ${wishes.length} 个` : null} addLabel="新建愿望" onAdd={() => tab.openForm(null)} />
      <TabBody
        list={tab}
        emptyText="还没有愿望，点右上角「＋」把想做的事收进来"
        rows={
          wishes?.map((wish) => (
            <RecordRow key={wish.id} id={wish.id} onEdit={() => tab.openForm(wish)} onDelete={() => tab.askDelete(wish)}>
              <span className="ent-icon">
                <span className="wish-dot" style={{ background: wish.color || 'var(--c-primary)' }} />
              </span>
              <span className="ent-main">
                <span className="ent-title">{wish.title}</span>
                <span className="ent-sub">{wishStatusText(wish)}</span>
              </span>
              {wish.upgraded_to != null && <span className="pill">已升级</span>}
            </RecordRow>
          )) ?? null
        }
      />
      <WishFormModal {...formProps(tab)} />
      <DeleteConfirm tab={tab} title="删除愿望？" text={(wish) => `删除愿望「${wish.title}」？`} />
    </>
  );
}
