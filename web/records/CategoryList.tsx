import { type Category, categoryApi } from '../core/api';
import { CategoryFormModal } from './CategoryFormModal';
import { DEFAULT_CATEGORY_COLOR, DEFAULT_CATEGORY_ICON, categoryDeleteText, memberCountText } from './categories';
import { DeleteConfirm, formProps, iconTint, RecordRow, TabBody, TabHeader } from './RecordTab';
import { useRecordTab } from './useRecordTab';

export function CategoryList() {
  const tab = useRecordTab<{ items: Category[]; total: number }, Category>({
    list: async () => {
      const answer = await categoryApi.list<Category>();
      return { items: answer.items ?? [], total: answer.total_count };
    },
    remove: categoryApi.remove,
    removedText: '分类已移除',
  });

  return (
    <>
      <TabHeader hint={tab.data ? `共 ${tab.data.total} 个` : null} addLabel="新建分类" onAdd={() => tab.openForm(null)} />
      <TabBody
        list={tab}
        emptyText="还没有分类 —— 建一个「健康」或「工作」，把内容归进去"
        rows={
          tab.data?.items.map((category) => (
            <RecordRow
              key={category.id}
              id={category.id}
              onEdit={() => tab.openForm(category)}
              onDelete={() => tab.askDelete(category)}
            >
              <span className="ent-icon" style={iconTint(category.color || DEFAULT_CATEGORY_COLOR)}>
                {category.icon || DEFAULT_CATEGORY_ICON}
              </span>
              <span className="ent-main">
                <span className="ent-title">{category.name}</span>
                {category.note && <span className="ent-sub">{category.note}</span>}
              </span>
              <span className="ent-count muted">{memberCountText(category.member_count)}</span>
            </RecordRow>
          )) ?? null
        }
      />
      <CategoryFormModal {...formProps(tab)} />
      <DeleteConfirm tab={tab} title="删除分类？" text={(category) => categoryDeleteText(category.name, category.member_count)} />
    </>
  );
}
