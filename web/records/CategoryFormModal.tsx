import { type Category, categoryApi, TEXT_LIMITS } from '../core/api';
import type { TextLimit } from '../core/utils';
import { ColorChips, Field, FormSheet, IconChips, TextField, useRecordForm } from '../core/ui';
import { CATEGORY_COLORS, CATEGORY_ICONS, categoryBody, categoryFormError, categoryFormFromCategory, type CategoryForm } from './categories';

interface CategoryFormModalProps {
  open: boolean;
  /** null = a new category. */
  original: Category | null;
  onClose: () => void;
  onSaved: () => void;
}

const limits = (form: CategoryForm): TextLimit[] => [
  { label: '名称', text: form.name, max: TEXT_LIMITS.categories.name },
  { label: '备注', text: form.note, max: TEXT_LIMITS.categories.note },
];

export function CategoryFormModal({ open, original, onClose, onSaved }: CategoryFormModalProps) {
  const { form, set, error, busy, save } = useRecordForm({
    open,
    record: original,
    initial: () => categoryFormFromCategory(original),
    onSaved,
    limits,
  });
  const [name, note] = limits(form);

  const submit = () =>
    save(
      categoryFormError(form),
      () => (original ? categoryApi.update(original.id, categoryBody(form)) : categoryApi.create(categoryBody(form))),
      original ? '分类已更新' : '分类已创建',
    );

  return (
    <FormSheet
      open={open}
      title={original ? '编辑分类' : '新建分类'}
      hint="把习惯、目标、笔记按你自己的方式归到一起"
      submitLabel={original ? '保存' : '创建'}
      busy={busy}
      error={error}
      onClose={onClose}
      onSubmit={() => void submit()}
    >
      <TextField limit={name} placeholder="必填 · 如：健康 / 工作 / 家庭" onChange={(name) => set({ name })} />
      <TextField limit={note} placeholder="可选" onChange={(note) => set({ note })} />
      <Field label="图标">
        <IconChips icons={CATEGORY_ICONS} value={form.icon} onChange={(icon) => set({ icon })} />
      </Field>
      <Field label="颜色">
        <ColorChips colors={CATEGORY_COLORS} value={form.color} onChange={(color) => set({ color })} allowDefault />
      </Field>
    </FormSheet>
  );
}
