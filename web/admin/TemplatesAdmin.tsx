import { useCallback, useMemo, useState } from 'react';
import { adminApi, type HabitTemplate } from '../core/api';
import { ConfirmModal, SelectPicker } from '../core/ui';
import { AdminTable, RowActions, StatusCell } from './AdminTable';
import { TemplateFormModal } from './TemplateFormModal';
import { filterTemplates, templateBodyOf, templateFrequencyText, templateTargetText } from './templates';
import { useAdminList, useDeleteConfirmation, useExclusiveChange } from './adminHooks';

const COLUMNS = [
  { label: '图标', className: 'adm-cell-icon' },
  { label: '名称' },
  { label: '分类' },
  { label: '频率' },
  { label: '目标' },
  { label: '排序' },
  { label: '状态' },
  { label: '操作', className: 'adm-cell-actions' },
];

/** The habit-template library: filter, search, listing, editing and deleting. */
export function TemplatesAdmin() {
  const [categories, setCategories] = useState<string[]>([]);
  const load = useCallback(async () => {
    const [templates, known] = await Promise.all([adminApi.templates<HabitTemplate>(), adminApi.templateCategories()]);
    setCategories(known);
    return templates;
  }, []);
  const { items: templates, loading, error, reload } = useAdminList(load);

  const [category, setCategory] = useState('');
  const [search, setSearch] = useState('');
  const [editing, setEditing] = useState<HabitTemplate | 'new' | null>(null);
  const deletion = useDeleteConfirmation<HabitTemplate>(adminApi.deleteTemplate, () => void reload());
  const listing = useExclusiveChange(() => void reload());

  const shown = useMemo(() => filterTemplates(templates, category, search), [templates, category, search]);
  const categoryOptions = useMemo(
    () => [{ value: '', label: '全部分类' }, ...categories.map((c) => ({ value: c, label: c }))],
    [categories],
  );

  const toggleListing = (template: HabitTemplate) =>
    void listing.run(
      template.id,
      () => adminApi.updateTemplate(template.id, { ...templateBodyOf(template), is_preset: !template.is_preset }),
      template.is_preset ? '已下架（用户端不可见）' : '已上架',
    );

  const row = (template: HabitTemplate) => (
    <tr key={template.id}>
      <td className="adm-cell-icon">{template.icon}</td>
      <td className="adm-cell-name">
        <div className="adm-name">{template.name}</div>
        {template.description && <div className="adm-sub">{template.description}</div>}
      </td>
      <td className="adm-cell-meta">
        <code className="adm-code">{template.category}</code>
      </td>
      <td className="adm-cell-meta">{templateFrequencyText(template)}</td>
      <td className="adm-cell-meta" data-label="目标">
        {templateTargetText(template)}
      </td>
      <td className="adm-cell-meta" data-label="排序">
        {template.sort_order}
      </td>
      <StatusCell on={template.is_preset} text={template.is_preset ? '已上架' : '已下架'} />
      <RowActions
        busy={listing.busy}
        onEdit={() => setEditing(template)}
        actions={[{ label: template.is_preset ? '下架' : '上架', onClick: () => toggleListing(template) }]}
        onDelete={() => deletion.open(template)}
      />
    </tr>
  );

  return (
    <section className="adm-tab">
      <div className="adm-toolbar">
        <div className="adm-filter">
          <SelectPicker
            value={category}
            options={categoryOptions}
            onChange={setCategory}
            ariaLabel="分类筛选"
            placeholder="全部分类"
          />
        </div>
        <input
          type="search"
          className="adm-search"
          placeholder="搜索名称 / 描述…"
          aria-label="搜索模板"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <span className="adm-count">
          共 {shown.length} 条（模板库 {templates.length} 条）
        </span>
        <button type="button" className="btn primary" onClick={() => setEditing('new')}>
          ＋ 新建模板
        </button>
      </div>
      <AdminTable
        columns={COLUMNS}
        items={shown}
        loading={loading}
        error={error}
        onRetry={() => void reload()}
        emptyText="没有匹配的模板"
        row={row}
      />
      {editing && (
        <TemplateFormModal
          template={editing === 'new' ? null : editing}
          categories={categories}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            void reload();
          }}
        />
      )}
      <ConfirmModal
        open={deletion.target !== null}
        danger
        title="删除模板？"
        content={deletion.target ? `删除模板「${deletion.target.name}」？被习惯引用过的模板只能下架、不能删除。` : undefined}
        confirmText="删除"
        busy={deletion.busy}
        onConfirm={() => void deletion.confirm()}
        onClose={deletion.close}
      />
    </section>
  );
}
