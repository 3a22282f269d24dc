import { useId, useState, type FormEvent } from 'react';
import { adminApi, type FrequencyType, type HabitTemplate } from '../core/api';
import { SelectPicker, toastSuccess } from '../core/ui';
import { WEEKDAY_CHARS, overLimitMark, tableLimits, textLimitProblem } from '../core/utils';
import { AdmField, AdminDialog, DialogFooter } from './AdminDialog';
import { FREQUENCY_OPTIONS, TEMPLATE_LIMITS, templateBody, templateForm, toggleDay, type TemplateForm } from './templates';

interface TemplateFormModalProps {
  /** The template being edited, or null for a new one. */
  template: HabitTemplate | null;
  /** Known categories, offered as suggestions. */
  categories: string[];
  onClose: () => void;
  onSaved: () => void;
}

export function TemplateFormModal({ template, categories, onClose, onSaved }: TemplateFormModalProps) {
  const [form, setForm] = useState<TemplateForm>(() => templateForm(template));
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const suggestions = useId();
  const set = <K extends keyof TemplateForm>(key: K, value: TemplateForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const text = (key: 'name' | 'icon' | 'category' | 'sort_order' | 'target_count' | 'interval' | 'unit' | 'description') => ({
    value: form[key],
    onChange: (event: { target: { value: string } }) => set(key, event.target.value),
    ...overLimitMark(TEMPLATE_LIMITS, key, form[key]),
  });
  // Said as soon as a text grows too long (a paste included); nothing is sent until it fits.
  const tooLong = textLimitProblem(tableLimits(TEMPLATE_LIMITS, form));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (tooLong) return;
    const result = templateBody(form);
    if ('error' in result) {
      setError(result.error);
      return;
    }
    setError(null);
    setBusy(true);
    try {
      if (template) await adminApi.updateTemplate(template.id, result.body);
      else await adminApi.createTemplate(result.body);
      toastSuccess(template ? '模板已更新' : '模板已创建');
      onSaved();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : '操作失败');
      setBusy(false);
    }
  };

  return (
    <AdminDialog title={template ? '编辑模板' : '新建模板'} onClose={onClose}>
      <form className="adm-form" onSubmit={(event) => void submit(event)}>
        <AdmField label="名称 *">
          <input required {...text('name')} />
        </AdmField>
        <AdmField label="图标（emoji）*">
          <input required {...text('icon')} />
        </AdmField>
        <AdmField label="分类 *（可选已有或输入新分类）">
          <input required list={suggestions} {...text('category')} />
          <datalist id={suggestions}>
            {categories.map((c) => (
              <option key={c} value={c} />
            ))}
          </datalist>
        </AdmField>
        <AdmField label="排序（小者靠前）">
          <input type="number" {...text('sort_order')} />
        </AdmField>
        <div className="adm-field">
          <span className="adm-field__label">频率类型</span>
          <SelectPicker
            value={form.frequency_type}
            options={FREQUENCY_OPTIONS}
            onChange={(value) => set('frequency_type', value as FrequencyType)}
            ariaLabel="频率类型"
          />
        </div>
        <AdmField label="目标数量">
          <input type="number" min={1} {...text('target_count')} />
        </AdmField>
        {form.frequency_type === 'weekly' && (
          <div className="adm-field adm-field--wide">
            <span className="adm-field__label">每周哪几天 *（1=周一 … 7=周日）</span>
            <div className="adm-weekdays">
              {WEEKDAY_CHARS.map((char, index) => {
                const day = index + 1;
                const ticked = form.days.includes(day);
                return (
                  <label key={day} className={ticked ? 'adm-weekday on' : 'adm-weekday'}>
                    <input type="checkbox" checked={ticked} onChange={() => set('days', toggleDay(form.days, day))} />
                    周{char}
                  </label>
                );
              })}
            </div>
          </div>
        )}
        {form.frequency_type === 'interval' && (
          <AdmField label="间隔天数 *" wide>
            <input type="number" required min={1} max={365} {...text('interval')} />
          </AdmField>
        )}
        <AdmField label="单位（如 分钟 / 次 / 页）">
          <input {...text('unit')} />
        </AdmField>
        <label className="adm-check">
          <input type="checkbox" checked={form.is_preset} onChange={(event) => set('is_preset', event.target.checked)} />
          上架（用户端模板库可见）
        </label>
        <AdmField label="描述" wide>
          <input {...text('description')} />
        </AdmField>
        <DialogFooter error={tooLong || error} busy={busy} submitLabel={template ? '保存' : '创建'} onClose={onClose} />
      </form>
    </AdminDialog>
  );
}
