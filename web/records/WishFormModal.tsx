import { type Wish, wishApi, TEXT_LIMITS } from '../core/api';
import type { TextLimit } from '../core/utils';
import { COLOR_PALETTE, ColorChips, Field, FormSheet, TextField, useRecordForm } from '../core/ui';
import { wishBody, wishFormError, wishFormFromWish, type WishForm } from './wishes';

interface WishFormModalProps {
  open: boolean;
  /** null = a new wish. */
  original: Wish | null;
  onClose: () => void;
  onSaved: () => void;
}

const limits = (form: WishForm): TextLimit[] => [
  { label: '名称', text: form.title, max: TEXT_LIMITS.wishes.title },
  { label: '备注', text: form.note, max: TEXT_LIMITS.wishes.note },
];

export function WishFormModal({ open, original, onClose, onSaved }: WishFormModalProps) {
  const { form, set, error, busy, save } = useRecordForm({
    open,
    record: original,
    initial: () => wishFormFromWish(original),
    onSaved,
    limits,
  });
  const [title, note] = limits(form);

  const submit = () =>
    save(
      wishFormError(form),
      () => (original ? wishApi.update(original.id, wishBody(form)) : wishApi.create(wishBody(form))),
      original ? '愿望已更新' : '愿望已收下',
    );

  return (
    <FormSheet
      open={open}
      title={original ? '编辑愿望' : '新建愿望'}
      hint="想想就好的事；要定日子、定数量时去建目标"
      submitLabel={original ? '保存' : '创建'}
      busy={busy}
      error={error}
      onClose={onClose}
      onSubmit={() => void submit()}
    >
      <TextField limit={title} placeholder="必填 · 如：去看一次极光" onChange={(title) => set({ title })} />
      <TextField limit={note} placeholder="可选" onChange={(note) => set({ note })} />
      <Field label="颜色">
        <ColorChips colors={COLOR_PALETTE} value={form.color} onChange={(color) => set({ color })} allowDefault />
      </Field>
    </FormSheet>
  );
}
